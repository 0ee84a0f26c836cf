#pragma once

#include <QAbstractListModel>
#include <QCborArray>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The threads of the direct-message column, in the order the service sent them. Each row is
// the stored record; label and preview are read from it when the view asks.
class DmThreadListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by DmDesktopState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ThreadIdRole = Qt::UserRole + 1, // the integer id, or undefined when it is not one
        LabelRole,
        PreviewRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_threads.size()); }
    // A reload replaces the whole list.
    void replaceAll(const QCborArray &threads);
    // Whether a thread of the list has this integer id.
    bool contains(qint64 id) const;
    // The label of the last thread with this id, which is the one the pane shows.
    std::optional<QString> labelOf(qint64 id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    static std::optional<qint64> idOf(const QCborValue &thread);

    QCborArray m_threads;
};
