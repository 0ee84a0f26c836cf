/*
 * Flattens a server's detail into one list of row maps, and builds the model that reads such maps.
 * Channels are first sorted into uncategorised ones and groups by category id, then written out by
 * walking the categories in their given order, so channels keep their relative order inside a
 * group. The model's roles read the fields written here, so a renamed field has to change in both
 * functions.
 */
#include "domain/channel_rows.h"

#include <QCborMap>
#include <QHash>
#include <QString>

#include <map>
#include <optional>
#include <vector>

#include "records/record_list_model.h"
#include "records/records.h"

namespace {

// Keys stay unique even when the service repeats an id: the second "c7" becomes "c7:1".
class KeyMaker
{
public:
    // The kind letter keeps channel 7 ("c7") apart from heading 7 ("h7"). Rows without an id share
    // the base "h?", then "h?:1". Each call counts as a use, so call it once per row.
    QString make(QChar kind, std::optional<qint64> id)
    {
        const QString base = kind + (id ? QString::number(*id) : QStringLiteral("?"));
        const int seen = m_seen[base]++;
        return seen == 0 ? base : base + u':' + QString::number(seen);
    }

private:
    QHash<QString, int> m_seen;
};

} // namespace

QCborArray channelRows(const QCborValue &detail, ChannelListRules rules)
{
    const QCborArray channels = records::list(detail, u"channels");
    const QCborArray categories = records::list(detail, u"categories");

    std::vector<QCborValue> uncategorised;
    // Channels wait here until their category's heading is written; a group whose id no category
    // has is not listed.
    std::map<qint64, std::vector<QCborValue>> byCategory;
    for (const QCborValue &channel : channels) {
        // Dropping channels without an integer id here is what lets addChannel dereference the id
        // unchecked.
        if (!records::optionalId(channel, u"id"))
            continue;
        const QCborValue category = records::field(channel, u"category_id");
        if (category.isNull() || category.isUndefined()) {
            uncategorised.push_back(channel);
        } else if (category.isInteger()) {
            // Without this rule, 0 is a category id like any other.
            if (rules.zeroIsUncategorised && category.toInteger() == 0)
                uncategorised.push_back(channel);
            else
                byCategory[category.toInteger()].push_back(channel);
        }
        // Any other category value names no category: the channel is not listed.
    }

    // One maker serves the whole list, since its counts make keys unique only across the rows it
    // has named.
    KeyMaker keys;
    QCborArray rows;
    auto addChannel = [&](const QCborValue &channel) {
        const qint64 id = *records::optionalId(channel, u"id");
        rows.append(QCborMap{{QStringLiteral("kind"), QStringLiteral("channel")},
                             {QStringLiteral("key"), keys.make(u'c', id)},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("name"), records::text(channel, u"name")},
                             {QStringLiteral("topic"), records::text(channel, u"topic")}});
    };

    for (const QCborValue &channel : uncategorised)
        addChannel(channel);
    for (const QCborValue &category : categories) {
        const std::optional<qint64> id = records::optionalId(category, u"id");
        rows.append(QCborMap{{QStringLiteral("kind"), QStringLiteral("heading")},
                             {QStringLiteral("key"), keys.make(u'h', id)},
                             {QStringLiteral("name"), records::text(category, u"name")}});
        // A category without an integer id counts as empty. The group is not removed once used, so
        // a repeated category id lists its channels again, under new keys such as "c7:1".
        const auto group = id ? byCategory.find(*id) : byCategory.end();
        if (group != byCategory.end() && !group->second.empty()) {
            for (const QCborValue &channel : group->second)
                addChannel(channel);
        } else if (rules.dashForEmptyCategory) {
            // The dash takes its category's id: an empty category 5 gives the rows "h5" and "d5".
            rows.append(QCborMap{{QStringLiteral("kind"), QStringLiteral("dash")}, {QStringLiteral("key"), keys.make(u'd', id)}});
        }
    }
    return rows;
}

RecordListModel *makeChannelRowModel(QObject *parent)
{
    // The view is captured without copying its text, so it must point at a literal.
    auto textRole = [](QStringView key) {
        return [key](const QCborValue &row) { return QVariant(records::text(row, key)); };
    };
    return new RecordListModel(
        {
            {"kind", textRole(u"kind")},
            {"key", textRole(u"key")},
            {"channelId",
             [](const QCborValue &row) {
                 // Heading and dash rows carry no id, so their channelId is undefined in QML.
                 const std::optional<qint64> id = records::optionalId(row, u"id");
                 return id ? QVariant::fromValue(*id) : QVariant();
             }},
            {"name", textRole(u"name")},
            {"topic", textRole(u"topic")},
        },
        [](const QCborValue &row) { return QVariant(records::text(row, u"key")); }, parent);
}
