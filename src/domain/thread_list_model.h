#pragma once

#include <QtQml/qqmlregistration.h>

#include <optional>

#include "records/record_list_model.h"

// The user's direct-message threads as both layouts list them (the phone's "Messaggi" and the
// desktop's thread column), in the order the service sent them. A reload follows each thread
// by its id, so a thread with a new message moves to where the service now puts it and the
// view keeps its place.
//
// Roles: threadId (the integer id, undefined when the record has none), label, avatarLetter,
// preview; and what the unread watcher knows of the thread, which changes in place as it
// learns more: unread (its count, 0 … 50), unreadBadge ("", "1" … "49", "50+") and unreadName
// (what a screen reader adds to the row: "", "3 non letti").
class ThreadListModel : public RecordListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ThreadListModel(QObject *parent = nullptr);

    // The integer id of a thread record, none when it has no usable one.
    static std::optional<qint64> idOf(const QCborValue &thread);

    std::optional<qint64> idAt(int row) const { return idOf(at(row)); }
    bool contains(qint64 id) const;
    // The label of the last thread with this id: when the service lists one twice, that is the
    // one that counts.
    std::optional<QString> labelOf(qint64 id) const;

private:
    void unreadChanged(qint64 thread);
};
