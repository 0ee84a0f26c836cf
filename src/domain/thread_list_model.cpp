#include "domain/thread_list_model.h"

#include "domain/thread_label.h"
#include "records/records.h"

ThreadListModel::ThreadListModel(QObject *parent)
    : RecordListModel(
          {
              {"threadId", records::idVariant},
              {"label", [](const QCborValue &thread) { return QVariant(threadLabel(thread)); }},
              {"avatarLetter", [](const QCborValue &thread) { return QVariant(threadAvatarLetter(thread)); }},
              {"preview", [](const QCborValue &thread) { return QVariant(records::text(thread, u"preview")); }},
          },
          records::idVariant, parent)
{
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
