#pragma once

#include <QAbstractListModel>
#include <QCborArray>
#include <QHash>
#include <QList>
#include <functional>
#include <QtQml/qqmlregistration.h>

// A list of service records for a view. The records stay as they arrived; each role is a
// small function that reads what a row shows from its record, so the reading rules live in C++
// and the delegates only bind. replace() changes rows in place and adds or drops rows at the
// end instead of resetting, so a reload keeps the view's scroll position.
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
    QList<Role> m_roles;
    QCborArray m_records;
};
