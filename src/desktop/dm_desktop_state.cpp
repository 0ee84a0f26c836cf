/*
 * Keeps the thread list, the selected id and the chat pane in step. Whatever changes the selection
 * goes through setSelected(), and updatePane() then looks the id up in the list to show or empty
 * the pane. The selection may run ahead of the list: an id not listed yet leaves the pane empty
 * until a load brings its thread.
 */
#include "desktop/dm_desktop_state.h"

#include <QCborArray>
#include <QCborMap>

#include <utility>

#include "client/api_client.h"
#include "desktop/adjacent_row.h"
#include "domain/server_loading.h"
#include "records/records.h"

DmDesktopState::DmDesktopState(QObject *parent)
    : QObject(parent), m_threads(new ThreadListModel(this)), m_pane(new ChatPaneSlot(this))
{
    connect(&m_loads, &OperationRunner::busyChanged, this, &DmDesktopState::loadingChanged);
}

void DmDesktopState::load()
{
    m_loads.read(
        [](ApiClient &client) { return fetchSignedInList(client, &ApiClient::threads); },
        [this](SignedInList loaded) {
            setMe(loaded.me);
            m_threads->replace(loaded.list);
            if (m_selected && !m_threads->contains(*m_selected))
                setSelected(std::nullopt);
            // setSelected() updates the pane only when the id changes, so a load does it here: a
            // listed thread may have a new label, or the selected one may just have appeared.
            updatePane();
        },
        // The column keeps what it had; the refresh button tries again.
        nullptr);
}

void DmDesktopState::select(const QVariant &threadId)
{
    // A row whose id is not an integer cannot be selected.
    if (const std::optional<qint64> id = records::idFromView(threadId))
        setSelected(*id);
}

void DmDesktopState::open(const QVariant &threadId)
{
    const std::optional<qint64> id = records::idFromView(threadId);
    if (!id)
        return;
    setSelected(*id);
    // A load on its way (the column's first) brings the thread as well.
    if (!m_threads->contains(*id) && !m_loads.busy())
        load();
}

int DmDesktopState::selectAdjacent(int step)
{
    QList<std::optional<qint64>> ids;
    // One entry per row, so an index into ids is also the row to return.
    for (int row = 0; row < m_threads->count(); ++row)
        ids.append(m_threads->idAt(row));
    const std::optional<int> row = adjacentRow(ids, m_selected, step);
    if (!row)
        return -1;
    setSelected(*ids.at(*row));
    return *row;
}

void DmDesktopState::newDm(const QString &username)
{
    const QString wanted = username.trimmed().toLower();
    if (wanted.isEmpty())
        return;
    m_actions.act(
        [wanted](ApiClient &client) { return client.openDm(wanted); },
        [this](qint64 threadId) {
            // Selected before the load, so the load's own updatePane() can open the pane of a
            // thread that was not listed.
            setSelected(threadId);
            load();
        },
        // Only the service's own refusals are for the user to read.
        OperationRunner::refusalsToNotices);
}

void DmDesktopState::setMe(const QString &me)
{
    if (m_me == me)
        return;
    m_me = me;
    emit meChanged();
}

void DmDesktopState::setSelected(std::optional<qint64> id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    // Direct handlers of this signal run before the pane follows the new id.
    emit selectionChanged();
    updatePane();
}

void DmDesktopState::updatePane()
{
    const std::optional<QString> label = m_selected ? m_threads->labelOf(*m_selected) : std::nullopt;
    if (label)
        m_pane->show(QStringLiteral("dm-%1").arg(*m_selected), *m_selected, *label);
    else
        m_pane->clear();
}
