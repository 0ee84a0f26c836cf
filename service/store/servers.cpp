/*
 * Creates servers, lists and describes them, and handles invites, joining, leaving and new
 * categories. Operations on an existing server ask ServerAccess whether the caller may proceed;
 * join instead relies on the invite code, as its caller need not be a member yet. Changes run
 * inside m_db.write with their access checks, so a refusal throws before the statements that
 * follow. Membership rows tie the parts together: create and join add them, leave deletes them,
 * and serversOf reads them.
 */
#include "store/servers.h"

#include <QJsonValue>
#include <QRandomGenerator>

#include "db/database.h"
#include "http/api_error.h"
#include "store/server_access.h"
#include "store/typed_text.h"

namespace {

// No 0/o or 1/l, so a code read aloud or copied by hand survives; codes are matched
// case-insensitively for the same reason.
constexpr QStringView inviteAlphabet = u"abcdefghijkmnpqrstuvwxyz23456789";

} // namespace

QJsonArray Servers::serversOf(qint64 caller) const
{
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT s.id, s.name, s.owner_id FROM server_members m JOIN servers s ON s.id = m.server_id "
        "WHERE m.user_id = ? ORDER BY m.joined_at, s.id"));
    query.bind(caller).exec();
    QJsonArray list;
    while (query.next())
        list.append(QJsonObject{{QStringLiteral("id"), query.value(0).toLongLong()},
                                {QStringLiteral("name"), query.value(1).toString()},
                                {QStringLiteral("owner_id"), query.value(2).toLongLong()}});
    return list;
}

qint64 Servers::create(qint64 caller, const QString &name)
{
    // Validated before the write starts, so a blank or overlong name creates nothing.
    const QString title = typedText(name, maxNameCharacters,
                                    QStringLiteral("Il server ha bisogno di un nome."),
                                    QStringLiteral("Il nome del server supera i %1 caratteri."));

    return m_db.write([&] {
        // Read once, so the server, its owner's membership and its first channel carry the same
        // creation time.
        const qint64 now = m_clock();
        SqlStatement server = m_db.statement(
            QStringLiteral("INSERT INTO servers (name, owner_id, created_at) VALUES (?, ?, ?)"));
        server.bind(title).bind(caller).bind(now).exec();
        const qint64 id = server.lastInsertId();

        // The server row comes first because the roles, membership, category and channel below all
        // refer to its id. This role sits at position 0, ahead of Admin at 1, and gets no
        // member_roles row, since membership alone implies it.
        m_db.statement(QStringLiteral("INSERT INTO server_roles (server_id, name, is_everyone, position) "
                                      "VALUES (?, '@everyone', 1, 0)"))
            .bind(id)
            .exec();
        SqlStatement admin = m_db.statement(QStringLiteral(
            "INSERT INTO server_roles (server_id, name, is_admin, position) VALUES (?, 'Admin', 1, 1)"));
        admin.bind(id).exec();
        // Read at once: the driver asks SQLite for the connection's latest row, not this one's.
        const qint64 adminRole = admin.lastInsertId();
        m_db.statement(QStringLiteral(
                           "INSERT INTO server_members (server_id, user_id, joined_at) VALUES (?, ?, ?)"))
            .bind(id)
            .bind(caller)
            .bind(now)
            .exec();
        // The owner already moderates through owner_id; this row makes the Admin role show up
        // beside their name in the member list.
        m_db.statement(QStringLiteral(
                           "INSERT INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)"))
            .bind(id)
            .bind(caller)
            .bind(adminRole)
            .exec();

        SqlStatement category = m_db.statement(QStringLiteral(
            "INSERT INTO channel_categories (server_id, name, position) VALUES (?, 'Canali testuali', 0)"));
        category.bind(id).exec();
        // The category's id is read while the arguments are being bound, before this insert runs;
        // afterwards the connection's latest row would be the channel.
        m_db.statement(QStringLiteral(
                           "INSERT INTO channels (server_id, category_id, name, position, created_at) "
                           "VALUES (?, ?, 'generale', 0, ?)"))
            .bind(id)
            .bind(category.lastInsertId())
            .bind(now)
            .exec();
        return id;
    });
}

// Channels and categories go out as two flat lists, which the reader joins by category_id. A
// category without channels therefore still appears.
QJsonObject Servers::detail(qint64 caller, qint64 serverId) const
{
    ServerAccess::ofMember(m_db, caller, serverId);

    SqlStatement server = m_db.statement(
        QStringLiteral("SELECT name, owner_id FROM servers WHERE id = ?"));
    server.bind(serverId).exec();
    // ofMember has just found this server, so the single row is fetched without a second 404
    // check.
    server.next();

    SqlStatement channels = m_db.statement(QStringLiteral(
        "SELECT id, name, topic, category_id, position FROM channels WHERE server_id = ? "
        "ORDER BY position, id"));
    channels.bind(serverId).exec();
    QJsonArray channelList;
    while (channels.next()) {
        const QVariant category = channels.value(3);
        channelList.append(QJsonObject{
            {QStringLiteral("id"), channels.value(0).toLongLong()},
            {QStringLiteral("name"), channels.value(1).toString()},
            {QStringLiteral("topic"), channels.value(2).toString()},
            // Readers tell "outside every category" by a null, not by a missing key or a 0.
            {QStringLiteral("category_id"),
             category.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(category.toLongLong())},
            {QStringLiteral("position"), channels.value(4).toLongLong()}});
    }

    // Positions may repeat, so id breaks ties and keeps the order stable between calls, as it does
    // for the channels above.
    SqlStatement categories = m_db.statement(QStringLiteral(
        "SELECT id, name, position FROM channel_categories WHERE server_id = ? ORDER BY position, id"));
    categories.bind(serverId).exec();
    QJsonArray categoryList;
    while (categories.next())
        categoryList.append(QJsonObject{{QStringLiteral("id"), categories.value(0).toLongLong()},
                                        {QStringLiteral("name"), categories.value(1).toString()},
                                        {QStringLiteral("position"), categories.value(2).toLongLong()}});

    return {{QStringLiteral("server"),
             QJsonObject{{QStringLiteral("id"), serverId},
                         {QStringLiteral("name"), server.value(0).toString()},
                         {QStringLiteral("owner_id"), server.value(1).toLongLong()}}},
            {QStringLiteral("channels"), channelList},
            {QStringLiteral("categories"), categoryList}};
}

// Strangers get ofMember's 404 or 403 before the owner check. Leaving writes no ban, so the same
// user can come back with an invite code.
void Servers::leave(qint64 caller, qint64 serverId)
{
    m_db.write([&] {
        const ServerAccess access = ServerAccess::ofMember(m_db, caller, serverId);
        if (access.isOwner)
            throw ApiError::conflict(
                QStringLiteral("Il proprietario non può lasciare il proprio server."));
        m_db.statement(QStringLiteral("DELETE FROM server_members WHERE server_id = ? AND user_id = ?"))
            .bind(serverId)
            .bind(caller)
            .exec();
    });
}

QString Servers::newInviteCode() const
{
    // The OS's random source: a code is all it takes to join, so it must not be guessable.
    QRandomGenerator *random = QRandomGenerator::system();
    QString code;
    // bounded(32) picks an index from 0 to 31. Each of the 32 symbols carries 5 bits, so ten of
    // them give the 50 bits createInvite counts on; a shorter code or alphabet would weaken that.
    // The symbols must stay lowercase, because join lowercases what it is given.
    for (int i = 0; i < inviteCodeLength; ++i)
        code.append(inviteAlphabet.at(random->bounded(int(inviteAlphabet.size()))));
    return code;
}

// Any member passes the check, moderator or not. Looking up the code and storing it happen in one
// write call, and the loop ends with the first code not yet in the table.
QString Servers::createInvite(qint64 caller, qint64 serverId)
{
    return m_db.write([&] {
        ServerAccess::ofMember(m_db, caller, serverId);
        // 50 random bits make a repeat practically impossible; the loop only keeps the
        // primary key from turning one into a 500.
        for (;;) {
            const QString code = newInviteCode();
            SqlStatement taken = m_db.statement(QStringLiteral("SELECT 1 FROM invites WHERE code = ?"));
            taken.bind(code).exec();
            if (taken.next())
                continue;
            m_db.statement(QStringLiteral(
                               "INSERT INTO invites (code, server_id, created_by, created_at) VALUES (?, ?, ?, ?)"))
                .bind(code)
                .bind(serverId)
                .bind(caller)
                .bind(m_clock())
                .exec();
            return code;
        }
    });
}

qint64 Servers::join(qint64 caller, const QString &code)
{
    return m_db.write([&] {
        SqlStatement invite = m_db.statement(QStringLiteral("SELECT server_id FROM invites WHERE code = ?"));
        // Stored codes are lowercase and unspaced, so the typed one is brought to the same form: "
        // ABCDE23456 " is looked up as "abcde23456".
        invite.bind(code.trimmed().toLower()).exec();
        if (!invite.next())
            throw ApiError::notFound(QStringLiteral("Codice invito non valido."));
        const qint64 serverId = invite.value(0).toLongLong();

        // Checked before the insert, since the ban row is what keeps a removed user out: the
        // invite itself remains valid and can be used by others.
        SqlStatement banned = m_db.statement(
            QStringLiteral("SELECT 1 FROM server_bans WHERE server_id = ? AND user_id = ?"));
        banned.bind(serverId).bind(caller).exec();
        if (banned.next())
            throw ApiError::forbidden(QStringLiteral("Sei stato bannato da questo server."));

        // For someone already inside, OR IGNORE keeps the existing row and its joined_at, so the
        // server does not move in their serversOf list. The server id is returned either way.
        m_db.statement(QStringLiteral("INSERT OR IGNORE INTO server_members (server_id, user_id, joined_at) "
                                      "VALUES (?, ?, ?)"))
            .bind(serverId)
            .bind(caller)
            .bind(m_clock())
            .exec();
        return serverId;
    });
}

qint64 Servers::addCategory(qint64 caller, qint64 serverId, const QString &name)
{
    const QString title = name.trimmed();
    if (title.isEmpty())
        throw ApiError::badRequest(QStringLiteral("La categoria ha bisogno di un nome."));
    return m_db.write([&] {
        ServerAccess::ofModerator(m_db, caller, serverId);
        // Positions 0 and 3 give the new category 4. With no categories yet MAX is NULL, and
        // COALESCE turns that into 0; an aggregate without GROUP BY still yields one row, so the
        // first category is inserted too. The server id is bound twice, as the new row's value and
        // as the filter.
        SqlStatement insert = m_db.statement(QStringLiteral(
            "INSERT INTO channel_categories (server_id, name, position) "
            "SELECT ?, ?, COALESCE(MAX(position) + 1, 0) FROM channel_categories WHERE server_id = ?"));
        insert.bind(serverId).bind(title).bind(serverId).exec();
        return insert.lastInsertId();
    });
}
