#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "client/operation_runner.h"
#include "desktop/chat_pane_slot.h"
#include "domain/thread_list_model.h"

// The direct-message workspace of the desktop layout: the column of threads, which one is
// selected and so which chat pane stands beside it, who is signed in (for the pane's
// own-message test), and starting a conversation by exact username. Loads report nothing; the
// column keeps what it had.
class DmDesktopState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ThreadListModel *threads READ threads CONSTANT)
    Q_PROPERTY(QString me READ me NOTIFY meChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId NOTIFY selectionChanged) // 0 without a selection
    // The pane of the selected thread, keyed "dm-<id>"; empty while no listed thread is selected.
    Q_PROPERTY(ChatPaneSlot *pane READ pane CONSTANT)

public:
    explicit DmDesktopState(QObject *parent = nullptr);

    ThreadListModel *threads() const { return m_threads; }
    QString me() const { return m_me; }
    bool loading() const { return m_loads.busy(); }
    bool hasSelection() const { return m_selected.has_value(); }
    qint64 selectedId() const { return m_selected.value_or(0); }
    ChatPaneSlot *pane() const { return m_pane; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void select(const QVariant &threadId);
    // Selects a thread as a click on its row would, also one the column does not list yet (a
    // click on the notification of a thread new since the last load): the column loads again,
    // and the pane stands beside it once the thread is in it.
    Q_INVOKABLE void open(const QVariant &threadId);
    // Alt+Up / Alt+Down: selects the thread before (step -1) or after (step 1) the selected one
    // in the column, as a click on its row would (see adjacentRow). Returns that row, or -1
    // when the selection stays.
    Q_INVOKABLE int selectAdjacent(int step);
    // The username as typed and trimmed by the dialog; it is asked for in lower case.
    Q_INVOKABLE void newDm(const QString &username);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void meChanged();
    void loadingChanged();
    void selectionChanged();

private:
    void setMe(const QString &me);
    void setSelected(std::optional<qint64> id);
    // Puts the pane of the selected thread beside the column again after the list or the
    // selection changed.
    void updatePane();

    ThreadListModel *m_threads;
    ChatPaneSlot *m_pane;
    OperationRunner m_loads{this};
    OperationRunner m_actions{this};
    QString m_me;
    std::optional<qint64> m_selected;
};
