#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"
#include "domain/thread_list_model.h"

// The "Messaggi" section of the narrow layout: the user's direct-message threads, opening one,
// and starting a direct message or a group. The list is what the last successful load
// returned; a failed reload keeps it.
class ThreadsScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ThreadListModel *threads READ threads CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit ThreadsScreenState(QObject *parent = nullptr);

    ThreadListModel *threads() const { return m_threads; }
    bool loading() const { return m_loads.busy(); }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void load();
    // Opens the thread of that row; a thread without an integer id opens nothing.
    Q_INVOKABLE void openChat(int row);
    // Opens a thread by its id, as a tap on its row would, also before the list holds it (a
    // click on the notification of a thread new since the last load): the watcher's title.
    Q_INVOKABLE void openThread(const QVariant &threadId, const QString &title);
    // The new-message dialog's answer, already trimmed: empty sends nothing.
    Q_INVOKABLE void newDm(const QString &username);
    // The new-group dialog's two fields as typed.
    Q_INVOKABLE void newGroup(const QString &name, const QString &members);

    Q_INVOKABLE QString label(int row) const;
    Q_INVOKABLE QString avatarLetter(int row) const;

    // "Mario, , LUCIA," → mario, lucia: split at commas, trimmed, lower-cased, empty pieces
    // dropped; order and duplicates kept.
    static QStringList memberList(const QString &text);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void loadingChanged();
    void errorTextChanged();
    // The view opens the chat screen and reloads this list once it is closed.
    void chatOpened(qint64 threadId, const QString &title);

private:
    void setErrorText(const QString &text);

    ThreadListModel *m_threads;
    OperationRunner m_loads{this};
    OperationRunner m_actions{this};
    QString m_errorText;
};
