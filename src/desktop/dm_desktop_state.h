#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "desktop/dm_thread_list_model.h"

// The direct-message workspace of the desktop layout: the column of threads, which one is
// selected, who is signed in (for the pane's own-message test), and starting a conversation
// by exact username. Loads report nothing; the column keeps what it had.
class DmDesktopState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(DmThreadListModel *threads READ threads CONSTANT)
    Q_PROPERTY(QString me READ me NOTIFY meChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId NOTIFY selectionChanged) // 0 without a selection
    // The selected thread as the pane sees it: "dm-<id>" while a listed thread is selected,
    // empty otherwise. A new identity means a new pane.
    Q_PROPERTY(QString paneIdentity READ paneIdentity NOTIFY paneIdentityChanged)
    Q_PROPERTY(QString selectedLabel READ selectedLabel NOTIFY selectedLabelChanged)

public:
    explicit DmDesktopState(QObject *parent = nullptr);

    DmThreadListModel *threads() const { return m_threads; }
    QString me() const { return m_me; }
    bool loading() const { return m_loading; }
    bool hasSelection() const { return m_selected.has_value(); }
    qint64 selectedId() const { return m_selected.value_or(0); }
    QString paneIdentity() const;
    QString selectedLabel() const { return m_selectedLabel.value_or(QString()); }

    Q_INVOKABLE void load();
    Q_INVOKABLE void select(const QVariant &threadId);
    // The username as typed and trimmed by the dialog; it is asked for in lower case.
    Q_INVOKABLE void newDm(const QString &username);

    // Awaitable forms, for tests.
    QCoro::Task<> reload();
    QCoro::Task<> openConversation(QString username);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void meChanged();
    void loadingChanged();
    void selectionChanged();
    // Always before selectedLabelChanged, so that the view has replaced the pane of another
    // thread before the label changes: the old pane must not take it for a new title.
    void paneIdentityChanged();
    void selectedLabelChanged();
    void message(const QString &text); // a failed action: the view shows it in a snackbar

private:
    void setLoading(bool on);
    void setSelected(std::optional<qint64> id);
    // Works out the selected thread's label again after the list or the selection changed.
    void updatePane();

    DmThreadListModel *m_threads;
    QString m_me;
    bool m_loading = false;
    std::optional<qint64> m_selected;
    std::optional<QString> m_selectedLabel; // none: no listed thread is selected
    // What the view was last told, so that a reload that changes nothing of the pane says nothing.
    QString m_shownIdentity;
    QString m_shownLabel;
};
