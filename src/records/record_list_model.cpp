#include "records/record_list_model.h"

RecordListModel::RecordListModel(QList<Role> roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

QCborValue RecordListModel::at(int row) const
{
    if (row < 0 || row >= m_records.size())
        return QCborValue(QCborValue::Undefined);
    return m_records.at(row);
}

static QCborArray firstOf(const QCborArray &records, int count)
{
    QCborArray first;
    for (int i = 0; i < count; ++i)
        first.append(records.at(i));
    return first;
}

void RecordListModel::replace(const QCborArray &records)
{
    const int oldCount = count();
    const int newCount = int(records.size());
    const int kept = qMin(oldCount, newCount);

    // Rows go or come at the end while the rows before them hold steady, then the rows that
    // stayed take their new contents: a view never sees a row change under an insert or a
    // removal.
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        m_records = firstOf(m_records, newCount);
        endRemoveRows();
    }
    if (newCount > oldCount) {
        m_records = firstOf(records, oldCount);
        if (kept > 0)
            emit dataChanged(index(0), index(kept - 1));
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        m_records = records;
        endInsertRows();
    } else {
        m_records = records;
        if (kept > 0)
            emit dataChanged(index(0), index(kept - 1));
    }
    if (newCount != oldCount)
        emit countChanged();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int slot = role - Qt::UserRole;
    if (slot < 0 || slot >= m_roles.size())
        return {};
    return m_roles.at(slot).read(m_records.at(index.row()));
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles.at(i).name);
    return names;
}
