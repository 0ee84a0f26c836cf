#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"

// The first screen: reads the stored token (within a time limit) and decides between the
// login screen and the home screen, asking the service whether the token is still good.
class GateState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY phaseChanged)

public:
    enum class Phase { Reading, Failed, Verifying, Login, Home };
    Q_ENUM(Phase)

    explicit GateState(QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void phaseChanged();

private:
    void readToken(int generation);
    void verify(const QString &token);
    void setPhase(Phase phase, const QString &errorText = QString());

    Phase m_phase = Phase::Reading;
    QString m_errorText;
    int m_generation = 0; // a read that lost the race against its time limit is ignored
    OperationRunner m_ops{this};
};
