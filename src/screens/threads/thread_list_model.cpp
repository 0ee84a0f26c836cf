/*
 * Turns thread records into the roles a list view shows and looks threads up by id. Every role
 * goes through idOf or a label or text helper, and a record whose id is not an integer matches no
 * lookup.
 */
#include "screens/threads/thread_list_model.h"

#include "chat/thread_label.h"
#include "records/records.h"

namespace {

QVariant idVariant(const QCborValue &thread)
{
    // An invalid QVariant marks a missing id; 0 would look like a real one.
    if (const std::optional<qint64> id = ThreadListModel::idOf(thread))
        return QVariant::fromValue(*id);
    return {};
}

} // namespace

ThreadListModel::ThreadListModel(QObject *parent)
    : RecordListModel(
          {
              {"threadId", idVariant},
              {"label", [](const QCborValue &thread) { return QVariant(threadLabel(thread)); }},
              {"avatarLetter", [](const QCborValue &thread) { return QVariant(threadAvatarLetter(thread)); }},
              {"preview", [](const QCborValue &thread) { return QVariant(records::text(thread, u"preview")); }},
          },
          idVariant, parent)
{
}

std::optional<qint64> ThreadListModel::idOf(const QCborValue &thread)
{
    const QCborValue id = records::field(thread, u"id");
    if (!id.isInteger())
        return std::nullopt;
    return id.toInteger();
}

bool ThreadListModel::contains(qint64 id) const
{
    for (const QCborValue &thread : records()) {
        // An empty optional never equals an id.
        if (idOf(thread) == id)
            return true;
    }
    return false;
}

std::optional<QString> ThreadListModel::labelOf(qint64 id) const
{
    // Searched from the end, so of two rows with the same id the later one gives the label.
    for (int row = count() - 1; row >= 0; --row) {
        if (idAt(row) == id)
            return threadLabel(at(row));
    }
    return std::nullopt;
}
