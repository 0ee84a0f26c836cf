#include "domain/thread_list_model.h"

#include "domain/thread_label.h"
#include "domain/unread_text.h"
#include "domain/unread_watcher.h"
#include "records/records.h"

namespace {

int unreadOf(const QCborValue &thread)
{
    const std::optional<qint64> id = records::optionalId(thread);
    return id ? UnreadWatcher::instance()->readState()->count(*id) : 0;
}

// The unread roles come after the record's own four.
constexpr int firstUnreadRole = Qt::UserRole + 4;

} // namespace

ThreadListModel::ThreadListModel(QObject *parent)
    : RecordListModel(
          {
              {"threadId", records::idVariant},
              {"label", [](const QCborValue &thread) { return QVariant(threadLabel(thread)); }},
              {"avatarLetter", [](const QCborValue &thread) { return QVariant(threadAvatarLetter(thread)); }},
              {"preview", [](const QCborValue &thread) { return QVariant(records::text(thread, u"preview")); }},
              {"unread", [](const QCborValue &thread) { return QVariant(unreadOf(thread)); }},
              {"unreadBadge", [](const QCborValue &thread) { return QVariant(unread_text::threadBadge(unreadOf(thread))); }},
              {"unreadName",
               [](const QCborValue &thread) {
                   const int count = unreadOf(thread);
                   return QVariant(unread_text::countName(unread_text::threadBadge(count), count));
               }},
          },
          records::idVariant, parent)
{
    connect(UnreadWatcher::instance()->readState(), &ReadState::threadCountChanged, this,
            &ThreadListModel::unreadChanged);
}

void ThreadListModel::unreadChanged(qint64 thread)
{
    const QList<int> roles{firstUnreadRole, firstUnreadRole + 1, firstUnreadRole + 2};
    for (int row = 0; row < count(); ++row) {
        if (idAt(row) == thread)
            emit dataChanged(index(row), index(row), roles);
    }
}

std::optional<qint64> ThreadListModel::idOf(const QCborValue &thread)
{
    return records::optionalId(thread);
}

bool ThreadListModel::contains(qint64 id) const
{
    for (const QCborValue &thread : records()) {
        if (idOf(thread) == id)
            return true;
    }
    return false;
}

std::optional<QString> ThreadListModel::labelOf(qint64 id) const
{
    for (int row = count() - 1; row >= 0; --row) {
        if (idAt(row) == id)
            return threadLabel(at(row));
    }
    return std::nullopt;
}
