#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QObject>

class RecordListModel;

// Which channels of a server stand without a heading, and what a category without channels
// shows. The phone screen counts category 0 as "no category" and marks an empty category with
// a dash; the desktop column lists only channels without any category id there and shows an
// empty category's heading alone.
struct ChannelListRules
{
    bool zeroIsUncategorised;
    bool dashForEmptyCategory;
};
inline constexpr ChannelListRules phoneChannelRules{true, true};
inline constexpr ChannelListRules deskChannelRules{false, false};

// The rows of a server detail's channel list, in the order they are shown: first the channels
// without a category, then each category's heading followed by its channels (or a dash), all in
// the service's order. A channel whose category is none of the detail's is not listed, nor is
// one without an integer id (it could not be opened).
//
// Each row is a map: "kind" ("heading", "channel" or "dash"), "key" (unique in the list, stable
// across reloads), "name" (the category's or channel's name as text), and for channels "id"
// and "topic".
QCborArray channelRows(const QCborValue &detail, ChannelListRules rules);

// A list model over channelRows(), following rows by their key. Roles: kind, key, channelId
// (undefined for other kinds), name, topic.
RecordListModel *makeChannelRowModel(QObject *parent);
