/*
 * Serves the stored CBOR thread records as rows and decodes their fields on request. A reload
 * swaps the whole array inside a model reset. Lookups scan the array through idOf(), so a record
 * without an integer id is still a row but no lookup finds it.
 */
#include "desktop/dm_thread_list_model.h"

#include "records/records.h"
#include "chat/thread_label.h"

void DmThreadListModel::replaceAll(const QCborArray &threads)
{
    // Read before the swap: three threads replaced by three others reset the model without a
    // countChanged.
    const int before = count();
    beginResetModel();
    m_threads = threads;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

std::optional<qint64> DmThreadListModel::idOf(const QCborValue &thread)
{
    const QCborValue id = records::field(thread, u"id");
    if (!id.isInteger())
        return std::nullopt;
    return id.toInteger();
}

bool DmThreadListModel::contains(qint64 id) const
{
    for (const QCborValue &thread : m_threads) {
        if (idOf(thread) == id)
            return true;
    }
    return false;
}

std::optional<QString> DmThreadListModel::labelOf(qint64 id) const
{
    // Runs from the end, so with ids 4, 9, 4 a lookup of 4 reads row 2.
    for (qsizetype row = m_threads.size() - 1; row >= 0; --row) {
        if (idOf(m_threads.at(row)) == id)
            return threadLabel(m_threads.at(row));
    }
    return std::nullopt;
}

int DmThreadListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DmThreadListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid and out-of-range indexes before at() uses the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QCborValue thread = m_threads.at(index.row());
    switch (role) {
    case ThreadIdRole:
        if (const std::optional<qint64> id = idOf(thread))
            return QVariant::fromValue(*id);
        return {};
    case Qt::DisplayRole:
    case LabelRole:
        return threadLabel(thread);
    case PreviewRole:
        return records::text(thread, u"preview");
    default:
        return {};
    }
}

QHash<int, QByteArray> DmThreadListModel::roleNames() const
{
    return {
        {ThreadIdRole, "threadId"},
        {LabelRole, "label"},
        {PreviewRole, "preview"},
    };
}
