/*
 * Serves an array of records to a view and turns a new array into row removals, moves, inserts and
 * data changes. replace() drives this: sharesNoKey() decides whether to reset, otherwise
 * removeKeysNotIn() clears the rows that went away and findRow() matches the rest from the top.
 * Rows are added, moved and removed only between the matching begin and end calls, which attached
 * views rely on.
 */
#include "records/record_list_model.h"

#include <QSet>

RecordListModel::RecordListModel(QList<Role> roles, QObject *parent)
    : RecordListModel(std::move(roles), Reader(), parent)
{
}

RecordListModel::RecordListModel(QList<Role> roles, Reader key, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)), m_key(std::move(key))
{
}

QCborValue RecordListModel::at(int row) const
{
    if (row < 0 || row >= m_records.size())
        return QCborValue(QCborValue::Undefined);
    return m_records.at(row);
}

QVariant RecordListModel::keyOf(const QCborValue &record) const
{
    // Calling an empty std::function throws, so a list without a key gets an invalid QVariant
    // here.
    return m_key ? m_key(record) : QVariant();
}

bool RecordListModel::sharesNoKey(const QCborArray &records) const
{
    // An empty list on either side is no reason to reset: filling or clearing the list goes
    // through plain inserts or removals.
    if (!m_key || m_records.isEmpty() || records.isEmpty())
        return false;
    QSet<QString> oldKeys;
    for (const QCborValue &record : m_records) {
        const QVariant key = keyOf(record);
        // The set compares keys by their text, so different keys need different string forms.
        if (key.isValid())
            oldKeys.insert(key.toString());
    }
    if (oldKeys.isEmpty())
        return false;
    for (const QCborValue &record : records) {
        const QVariant key = keyOf(record);
        if (key.isValid() && oldKeys.contains(key.toString()))
            return false;
    }
    return true;
}

void RecordListModel::removeKeysNotIn(const QCborArray &records)
{
    if (!m_key)
        return;
    QSet<QString> kept;
    for (const QCborValue &record : records) {
        const QVariant key = keyOf(record);
        if (key.isValid())
            kept.insert(key.toString());
    }
    // From the bottom up, a run of neighbouring rows at a time, so that the rows still to look
    // at keep their numbers.
    const auto gone = [&](int row) {
        const QVariant key = keyOf(m_records.at(row));
        return key.isValid() && !kept.contains(key.toString());
    };
    for (int last = count() - 1; last >= 0; --last) {
        if (!gone(last))
            continue;
        int first = last;
        while (first > 0 && gone(first - 1))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        for (int row = last; row >= first; --row)
            m_records.removeAt(row);
        endRemoveRows();
        // With rows 1 to 3 of 0 to 4 gone, last is 3 and first becomes 1; the loop then goes on at
        // row 0, as the rows below the run are already checked.
        last = first;
    }
}

int RecordListModel::findRow(const QVariant &key, int from) const
{
    for (int row = from; row < m_records.size(); ++row) {
        const QVariant candidate = keyOf(m_records.at(row));
        // Two missing keys match, a missing and a present one do not. Without a key function the
        // row at `from` therefore matches at once.
        if (candidate.isValid() == key.isValid() && (!key.isValid() || candidate == key))
            return row;
    }
    return -1;
}

// Example with keys: from 1, 2, 3, 4 to 4, 2, 5. Rows 3 and 1 are removed, leaving 2, 4; then 4
// moves up to row 0, 2 is found in place at row 1, and 5 is inserted at row 2.
void RecordListModel::replace(const QCborArray &records)
{
    const int oldCount = count();
    if (sharesNoKey(records)) {
        // Another list altogether (another account's): there is no row to keep the view on.
        beginResetModel();
        m_records = records;
        endResetModel();
    } else {
        removeKeysNotIn(records);
        // Row by row from the top, the list so far is made to match the new one: the record
        // that belongs at `row` is moved up from further down, or inserted when it is new; rows
        // left below the end at the last are the ones that went away.
        for (int row = 0; row < records.size(); ++row) {
            const QCborValue &record = records.at(row);
            // Rows above `row` are settled and not searched, so a key that occurs twice cannot
            // claim the same row twice.
            const int found = findRow(keyOf(record), row);
            if (found < 0) {
                beginInsertRows(QModelIndex(), row, row);
                m_records.insert(row, record);
                endInsertRows();
                continue;
            }
            if (found != row) {
                // found is below row in the view, so this is a move upwards and the destination
                // needs no correction for the row taken out.
                beginMoveRows(QModelIndex(), found, found, QModelIndex(), row);
                const QCborValue moved = m_records.takeAt(found);
                m_records.insert(row, moved);
                endMoveRows();
            }
            if (m_records.at(row) != record) {
                m_records[row] = record;
                emit dataChanged(index(row), index(row));
            }
        }
        // Surplus rows can remain even after the removal by key, for instance rows without a key
        // or with a repeated one.
        if (m_records.size() > records.size()) {
            beginRemoveRows(QModelIndex(), int(records.size()), count() - 1);
            while (m_records.size() > records.size())
                m_records.removeLast();
            endRemoveRows();
        }
    }
    if (count() != oldCount)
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
    // A role's number is Qt::UserRole plus its position in m_roles, the same sum as in
    // roleNames(); built-in roles such as Qt::DisplayRole give a negative slot.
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
