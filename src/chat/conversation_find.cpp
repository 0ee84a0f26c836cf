#include "chat/conversation_find.h"

#include <QCoro/QCoroTask>

#include "chat/text_folding.h"
#include "feed/message_list_model.h"

ConversationFind::ConversationFind(QObject *parent) : QObject(parent) {}

void ConversationFind::setFeed(MessageFeed *feed)
{
    if (m_feed == feed)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_feed = feed;
    if (m_feed) {
        MessageListModel *model = m_feed->messages();
        m_connections = {
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &, int first, int last) { rowsInserted(first, last); }),
            connect(model, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex &, int first, int last) { rowsRemoved(first, last); }),
            connect(model, &QAbstractItemModel::modelReset, this, [this] { search(); }),
        };
    }
    emit feedChanged();
    search();
}

void ConversationFind::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    m_folded = foldForSearch(query).text;
    emit queryChanged();
    search();
}

// A new query or a new list: the newest match is the current one.
void ConversationFind::search()
{
    researchKeeping(-1, 0);
    m_passedOldest = !m_folded.isEmpty() && m_matches.isEmpty() && m_feed && m_feed->messages()->count() > 0;
    setCurrent(m_matches.isEmpty() ? -1 : int(m_matches.size()) - 1, true);
}

// The matches found again; the one at (row, start), if still there, stays current.
void ConversationFind::researchKeeping(int row, qsizetype start)
{
    m_matches.clear();
    m_current = -1;
    if (!m_feed || m_folded.isEmpty())
        return;
    const MessageListModel *model = m_feed->messages();
    for (int r = 0; r < model->count(); ++r) {
        const QString body = model->data(model->index(r), MessageListModel::BodyRole).toString();
        for (const FoundRange &range : findFolded(body, m_folded)) {
            if (r == row && range.start == start)
                m_current = int(m_matches.size());
            m_matches.append(Match{r, range.start, range.length});
        }
    }
}

void ConversationFind::setCurrent(int index, bool moved)
{
    m_current = index;
    ++m_revision;
    emit matchesChanged();
    if (moved && m_current >= 0)
        emit currentMoved();
}

void ConversationFind::next()
{
    if (m_matches.isEmpty())
        return;
    if (m_current <= 0) {
        // Past the oldest loaded match: round to the newest, and offer the older messages.
        m_passedOldest = true;
        setCurrent(int(m_matches.size()) - 1, true);
        return;
    }
    setCurrent(m_current - 1, true);
}

void ConversationFind::previous()
{
    if (m_matches.isEmpty())
        return;
    setCurrent(m_current < 0 || m_current + 1 >= m_matches.size() ? 0 : m_current + 1, true);
}

void ConversationFind::searchOlder()
{
    if (!m_feed || m_searchingOlder || m_feed->messages()->isEmpty())
        return;
    m_searchingOlder = true;
    emit searchingOlderChanged();
    const int before = m_feed->messages()->count();
    QCoro::connect(m_feed->olderLoad(), this, [this, before] {
        m_searchingOlder = false;
        emit searchingOlderChanged();
        const int added = m_feed ? m_feed->messages()->count() - before : 0;
        // The newest match of the page that went in front, if it holds one.
        int newest = -1;
        for (int i = 0; i < m_matches.size() && m_matches.at(i).row < added; ++i)
            newest = i;
        if (newest >= 0) {
            m_passedOldest = false;
            setCurrent(newest, true);
        } else {
            setCurrent(m_current, false);
        }
    });
}

QVariantList ConversationFind::rangesIn(int row, int) const
{
    QVariantList ranges;
    const auto first = std::lower_bound(m_matches.cbegin(), m_matches.cend(), row,
                                        [](const Match &match, int r) { return match.row < r; });
    for (auto it = first; it != m_matches.cend() && it->row == row; ++it) {
        ranges.append(QVariantMap{{QStringLiteral("start"), int(it->start)},
                                  {QStringLiteral("length"), int(it->length)},
                                  {QStringLiteral("current"), int(it - m_matches.cbegin()) == m_current}});
    }
    return ranges;
}

void ConversationFind::rowsInserted(int first, int last)
{
    if (m_folded.isEmpty())
        return;
    int row = currentRow();
    const qsizetype start = m_current >= 0 ? m_matches.at(m_current).start : 0;
    if (row >= first)
        row += last - first + 1;
    researchKeeping(row, start);
    if (m_current < 0 && !m_matches.isEmpty())
        m_current = int(m_matches.size()) - 1;
    setCurrent(m_current, false);
}

void ConversationFind::rowsRemoved(int first, int last)
{
    if (m_folded.isEmpty())
        return;
    int row = currentRow();
    qsizetype start = m_current >= 0 ? m_matches.at(m_current).start : 0;
    if (row > last) {
        row -= last - first + 1;
    } else if (row >= first) {
        row = -1; // its message went: the newest match takes its place
    }
    researchKeeping(row, start);
    if (m_current < 0 && !m_matches.isEmpty())
        m_current = int(m_matches.size()) - 1;
    setCurrent(m_current, false);
}
