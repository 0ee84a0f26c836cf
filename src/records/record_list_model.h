#pragma once

#include <QAbstractListModel>
#include <QCborArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <functional>
#include <QtQml/qqmlregistration.h>

// A list of service records for a view. The records stay as they arrived; each role is a
// small function that reads what a row shows from its record, so the reading rules live in C++
// and the delegates only bind.
//
// replace() changes the list in place, never with a reset unless nothing of the old list is
// left, so a reload keeps the view's scroll position and current row. A list given a key (a
// record's identity, e.g. its integer id) follows each record by it: a record that moved is
// moved, a new one inserted where it stands, a gone one removed, and a row whose record changed
// only says so. Rows without a key (an invalid QVariant) are matched to rows without one in
// their order; a list without a key is matched row by row.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using Reader = std::function<QVariant(const QCborValue &record)>;
    struct Role
    {
        QByteArray name;
        Reader read;
    };

    explicit RecordListModel(QList<Role> roles, QObject *parent = nullptr);
    RecordListModel(QList<Role> roles, Reader key, QObject *parent = nullptr);

    int count() const { return int(m_records.size()); }
    const QCborArray &records() const { return m_records; }
    QCborValue at(int row) const; // undefined outside the list

    void replace(const QCborArray &records);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QVariant keyOf(const QCborValue &record) const;
    // Whether the new list keeps none of the keyed records of the old one.
    bool sharesNoKey(const QCborArray &records) const;
    // Drops the keyed rows whose key the new list no longer has, before anything moves.
    void removeKeysNotIn(const QCborArray &records);
    // The first row from `from` on whose key is `key`, or -1.
    int findRow(const QVariant &key, int from) const;

    QList<Role> m_roles;
    Reader m_key;
    QCborArray m_records;
};
