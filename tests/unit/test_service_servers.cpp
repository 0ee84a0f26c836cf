// The local service's server, channel, invite and moderation routes over real HTTPS: a server's
// life through the client library, channel paging in both address forms, and every refusal a
// stranger, a plain member or a moderator overreaching must meet.

#include <QCborArray>
#include <QCborMap>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "raw_request.h"
#include "service_calls.h"
#include "service_users.h"

namespace {

// The record in the list whose `key` holds `value`, or an empty map.
QCborMap recordWith(const QCborArray &records, const QString &key, const QCborValue &value)
{
    for (const QCborValue &record : records) {
        // QCborValue equality compares type as well as value, so an integer 1 does not match a
        // CBOR true or the text "1". The first match wins.
        if (record.toMap().value(key) == value)
            return record.toMap();
    }
    // Calling value() on the empty map gives an undefined value, whose toInteger() is 0 and
    // toString() is empty; the id lookups below rely on that to report "not found" as 0.
    return {};
}

QString messagesRoute(qint64 channelId)
{
    return QStringLiteral("channels/%1/messages").arg(channelId);
}

} // namespace

// The slots share one running service and one set of records built in initTestCase(), and Qt Test
// runs them in declaration order. The order matters: the early slots count exact members and
// messages, while the last one kicks, bans and strips a role, which would upset the refusal rows
// before it.
class TestServiceServers : public QObject
{
    Q_OBJECT

private:
    ServiceUsers m_users;
    // Username to user id, filled from olga's member list, so it holds olga and the five who
    // joined in initTestCase(). nico and luigi are not in it.
    QHash<QString, qint64> m_ids;
    qint64 m_server = 0;       // olga's; adele and ugo are Admins, mario a plain member
    qint64 m_other = 0;        // nico's own server
    qint64 m_general = 0;      // the channel every server starts with
    qint64 m_paged = 0;        // 120 messages of olga and mario, in m_pagedIds
    qint64 m_otherChannel = 0; // in nico's server
    qint64 m_adminRole = 0;
    qint64 m_everyoneRole = 0;
    // A real role, but in nico's server: used to show that olga cannot hand it out in hers.
    qint64 m_otherAdminRole = 0;
    qint64 m_olgaMessage = 0; // in m_general
    // In posting order, oldest first: index 70 holds the message with body "n70", and so on. The
    // paging rows name their expected ranges by these indexes.
    QList<qint64> m_pagedIds;
    // Invite to olga's server, made once and used by several members, and again after a kick.
    QString m_code;

    QByteArray token(const QString &name) const { return m_users.token(name); }

    // Returns the new server's id, or 0 on failure. QVERIFY cannot be used here because it expands
    // to a plain return, which a function with a result does not allow; the helper logs the
    // failure and the caller checks for a positive id.
    qint64 createServer(const QString &owner, const QString &name)
    {
        const Settled created = sendAs(token(owner), QStringLiteral("servers"),
                                       requestBody({{QStringLiteral("name"), name}}));
        if (!created.answer)
            qWarning("creating a server failed: %s", qPrintable(created.failure));
        return created.answer ? created.answer->value(QStringLiteral("server_id")).toInteger() : 0;
    }

    Settled join(const QString &caller, const QString &code)
    {
        return sendAs(token(caller), QStringLiteral("invites/join"), requestBody({{QStringLiteral("code"), code}}));
    }

    // The caller is a parameter since the right to create channels depends on it: adele can as an
    // Admin, mario is refused in the refusal rows. Gives 0 on failure, like createServer().
    qint64 createChannel(const QString &caller, qint64 server, const QString &name)
    {
        const Settled created = sendAs(token(caller), QStringLiteral("servers/%1/channels").arg(server),
                                       requestBody({{QStringLiteral("name"), name}, {QStringLiteral("type"), QStringLiteral("text")}}));
        if (!created.answer)
            qWarning("creating a channel failed: %s", qPrintable(created.failure));
        return created.answer ? created.answer->value(QStringLiteral("channel_id")).toInteger() : 0;
    }

    // Posts a message and digs its id out of the nested "message" record in the answer. A refused
    // post gives 0 without a log line, so callers compare with > 0.
    qint64 postedId(const QString &caller, qint64 channel, const QString &text)
    {
        const Settled sent = sendAs(token(caller), messagesRoute(channel), requestBody({{QStringLiteral("body"), text}}));
        return sent.answer ? sent.answer->value(QStringLiteral("message")).toMap().value(QStringLiteral("id")).toInteger()
                           : 0;
    }

    QCborArray members(const QString &caller, qint64 server)
    {
        return arrayOf(readAs(token(caller), QStringLiteral("servers/%1/members").arg(server)), QStringLiteral("members"));
    }

    QCborArray serversOf(const QString &caller)
    {
        return arrayOf(readAs(token(caller), QStringLiteral("servers")), QStringLiteral("servers"));
    }

    // Finds the starting channel by its name, "generale", since its id is not known beforehand.
    // The caller has to be a member of the server, which is why nico is the one to ask about his
    // own.
    qint64 generalOf(const QString &caller, qint64 server)
    {
        const Settled detail = readAs(token(caller), QStringLiteral("servers/%1").arg(server));
        return recordWith(arrayOf(detail, QStringLiteral("channels")), QStringLiteral("name"), QStringLiteral("generale"))
            .value(QStringLiteral("id")).toInteger();
    }

    qint64 adminRoleOf(const QString &caller, qint64 server)
    {
        const QCborArray roles = arrayOf(readAs(token(caller), QStringLiteral("servers/%1/roles").arg(server)),
                                         QStringLiteral("roles"));
        return recordWith(roles, QStringLiteral("name"), QStringLiteral("Admin")).value(QStringLiteral("id")).toInteger();
    }

private slots:
    // Qt Test runs this once before the other slots and skips them if it fails, so they can take
    // the ids as valid. The steps build on each other: server, invite, members, user ids, roles,
    // channels, messages.
    void initTestCase()
    {
        // nico belongs to nobody's server but his own; the others join olga's below.
        QVERIFY(m_users.start({"olga", "adele", "ugo", "mario", "nico", "bea", "kai", "luigi"}));
        // The surrounding spaces matter: aServerAsItsMembersSeeIt() expects the name back as
        // "Circolo".
        m_server = createServer(QStringLiteral("olga"), QStringLiteral("  Circolo  "));
        m_other = createServer(QStringLiteral("nico"), QStringLiteral("Altro"));
        QVERIFY(m_server > 0 && m_other > 0 && m_server != m_other);

        const Settled invite = actAs(token(QStringLiteral("olga")), QStringLiteral("servers/%1/invites").arg(m_server));
        QVERIFY2(invite.answer, qPrintable(invite.failure));
        m_code = invite.answer->value(QStringLiteral("code")).toString();
        QVERIFY(!m_code.isEmpty());
        // luigi is left out here; he joins and leaves in invitesJoiningAndLeaving().
        for (const char *name : {"adele", "ugo", "mario", "bea", "kai"})
            QCOMPARE(join(QString::fromLatin1(name), m_code).answer->value(QStringLiteral("server_id")).toInteger(), m_server);

        for (const QCborValue &member : members(QStringLiteral("olga"), m_server)) {
            const QCborMap map = member.toMap();
            m_ids.insert(map.value(QStringLiteral("username")).toString(), map.value(QStringLiteral("id")).toInteger());
        }
        QCOMPARE(m_ids.size(), 6);

        const QCborArray roles = arrayOf(readAs(token(QStringLiteral("olga")), QStringLiteral("servers/%1/roles").arg(m_server)),
                                         QStringLiteral("roles"));
        m_adminRole = adminRoleOf(QStringLiteral("olga"), m_server);
        // The flag arrives as the integer 1, so the lookup passes 1 and not true.
        m_everyoneRole = recordWith(roles, QStringLiteral("is_everyone"), 1).value(QStringLiteral("id")).toInteger();
        m_otherAdminRole = adminRoleOf(QStringLiteral("nico"), m_other);
        QVERIFY(m_adminRole > 0 && m_everyoneRole > 0 && m_otherAdminRole > 0);
        // Has to come before the channel is made below: adele creates it, and a plain member would
        // get 403.
        for (const char *name : {"adele", "ugo"}) {
            const Settled assigned = sendAs(token(QStringLiteral("olga")), QStringLiteral("servers/%1/roles/assign").arg(m_server),
                                            requestBody({{QStringLiteral("role_id"), m_adminRole},
                                                    {QStringLiteral("user_id"), m_ids.value(QString::fromLatin1(name))}}));
            QVERIFY2(assigned.answer, qPrintable(assigned.failure));
        }

        m_general = generalOf(QStringLiteral("olga"), m_server);
        m_otherChannel = generalOf(QStringLiteral("nico"), m_other);
        QVERIFY(m_general > 0 && m_otherChannel > 0);
        // The first message in this channel. Later slots expect it at index 0, and try to delete
        // it with callers or channel ids that must fail.
        m_olgaMessage = postedId(QStringLiteral("olga"), m_general, QStringLiteral("benvenuti"));
        QVERIFY(m_olgaMessage > 0);

        m_paged = createChannel(QStringLiteral("adele"), m_server, QStringLiteral("archivio"));
        QVERIFY(m_paged > 0);
        // Even numbers come from olga and odd ones from mario. Each id is checked at once, because
        // a 0 in the list would make the paging expectations meaningless.
        for (int i = 0; i < 120; ++i) {
            m_pagedIds.append(postedId(i % 2 ? QStringLiteral("mario") : QStringLiteral("olga"), m_paged,
                                       QStringLiteral("n%1").arg(i)));
            QVERIFY(m_pagedIds.last() > 0);
        }
    }

    void aServerAsItsMembersSeeIt()
    {
        const QByteArray mario = token(QStringLiteral("mario"));
        const QCborMap listed = recordWith(serversOf(QStringLiteral("mario")), QStringLiteral("id"), m_server);
        QCOMPARE(listed.value(QStringLiteral("name")).toString(), QStringLiteral("Circolo"));
        QCOMPARE(listed.value(QStringLiteral("owner_id")).toInteger(), m_ids.value(QStringLiteral("olga")));
        QVERIFY(recordWith(serversOf(QStringLiteral("mario")), QStringLiteral("id"), m_other).isEmpty());

        // A new server has one category holding "generale"; a channel made later sits outside
        // every category, after it.
        const Settled detail = readAs(mario, QStringLiteral("servers/%1").arg(m_server));
        QVERIFY2(detail.answer, qPrintable(detail.failure));
        QCOMPARE(detail.answer->value(QStringLiteral("server")).toMap().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Circolo"));
        const QCborArray categories = arrayOf(detail, QStringLiteral("categories"));
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Canali testuali"));
        const QCborArray channels = arrayOf(detail, QStringLiteral("channels"));
        QCOMPARE(channels.size(), 2);
        const QCborMap general = channels.at(0).toMap();
        QCOMPARE(general.value(QStringLiteral("id")).toInteger(), m_general);
        QCOMPARE(general.value(QStringLiteral("name")).toString(), QStringLiteral("generale"));
        QCOMPARE(general.value(QStringLiteral("topic")).toString(), QString());
        // Compared as CBOR values, so type and number both have to match the category's id.
        QCOMPARE(general.value(QStringLiteral("category_id")), categories.at(0).toMap().value(QStringLiteral("id")));
        const QCborMap archive = channels.at(1).toMap();
        QCOMPARE(archive.value(QStringLiteral("id")).toInteger(), m_paged);
        // The key has to be present with an explicit null; a missing key would read as undefined,
        // which is a different CBOR value.
        QVERIFY(archive.contains(QStringLiteral("category_id")));
        QVERIFY(archive.value(QStringLiteral("category_id")).isNull());

        // Members by name, with their roles beyond the everyone role as one text.
        const QCborArray list = members(QStringLiteral("mario"), m_server);
        QStringList names;
        for (const QCborValue &member : list)
            names.append(member.toMap().value(QStringLiteral("username")).toString());
        // Alphabetical, not in joining order: bea joined after mario, yet is listed before him.
        QCOMPARE(names, (QStringList{"adele", "bea", "kai", "mario", "olga", "ugo"}));
        // The test gave olga no role; as the one who created the server she has "Admin" from the
        // start.
        const QCborMap olga = recordWith(list, QStringLiteral("username"), QStringLiteral("olga"));
        QCOMPARE(olga.value(QStringLiteral("roles")).toString(), QStringLiteral("Admin"));
        QCOMPARE(olga.value(QStringLiteral("online")).toInteger(), 1);
        // mario holds the everyone role alone, and that one is left out of the text, so the result
        // is empty.
        QCOMPARE(recordWith(list, QStringLiteral("username"), QStringLiteral("mario")).value(QStringLiteral("roles")).toString(),
                 QString());

        const QCborArray roles = arrayOf(readAs(mario, QStringLiteral("servers/%1/roles").arg(m_server)), QStringLiteral("roles"));
        QCOMPARE(roles.size(), 2);
        QCOMPARE(roles.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("@everyone"));
        QCOMPARE(roles.at(0).toMap().value(QStringLiteral("is_everyone")).toInteger(), 1);
        QCOMPARE(roles.at(1).toMap().value(QStringLiteral("is_everyone")).toInteger(), 0);

        // Giving a role twice is harmless.
        const Settled again = sendAs(token(QStringLiteral("adele")), QStringLiteral("servers/%1/roles/assign").arg(m_server),
                                     requestBody({{QStringLiteral("role_id"), m_adminRole}, {QStringLiteral("user_id"), m_ids.value(QStringLiteral("ugo"))}}));
        QVERIFY2(again.answer, qPrintable(again.failure));
        QCOMPARE(recordWith(members(QStringLiteral("mario"), m_server), QStringLiteral("username"), QStringLiteral("ugo"))
                     .value(QStringLiteral("roles")).toString(), QStringLiteral("Admin"));
    }

    void talkingInAChannel()
    {
        const Settled sent = sendAs(token(QStringLiteral("mario")), messagesRoute(m_general),
                                    requestBody({{QStringLiteral("body"), QStringLiteral("  ciao a tutti \n")}}));
        QVERIFY2(sent.answer, qPrintable(sent.failure));
        const QCborMap message = sent.answer->value(QStringLiteral("message")).toMap();
        // The service trims blanks and line breaks at both ends and answers with the trimmed text.
        QCOMPARE(message.value(QStringLiteral("body")).toString(), QStringLiteral("ciao a tutti"));
        QCOMPARE(message.value(QStringLiteral("username")).toString(), QStringLiteral("mario"));
        QVERIFY(message.value(QStringLiteral("id")).toInteger() > m_olgaMessage);
        QVERIFY(!message.value(QStringLiteral("created_at")).toString().isEmpty());

        const QCborArray seen = arrayOf(readAs(token(QStringLiteral("olga")), messagesRoute(m_general) + "?limit=50"),
                                        QStringLiteral("messages"));
        // olga's welcome and mario's message, oldest first. This exact count needs the slot to run
        // before luigi posts in the same channel in invitesJoiningAndLeaving().
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).toMap().value(QStringLiteral("id")).toInteger(), m_olgaMessage);
        // Whole-record comparison: what the sender got back and what another member reads must
        // agree in each field.
        QCOMPARE(seen.at(1).toMap(), message);

        // Built once and sent twice. The first call removes mario's own message; the second has to
        // be answered as not found.
        const QCborMap deletion = requestBody({{QStringLiteral("channel_id"), m_general},
                                          {QStringLiteral("message_id"), message.value(QStringLiteral("id"))}});
        const Settled deleted = sendAs(token(QStringLiteral("mario")), QStringLiteral("channels/messages/delete"), deletion);
        QVERIFY2(deleted.answer, qPrintable(deleted.failure));
        QCOMPARE(arrayOf(readAs(token(QStringLiteral("mario")), messagesRoute(m_general)), QStringLiteral("messages")).size(), 1);
        QCOMPARE(sendAs(token(QStringLiteral("mario")), QStringLiteral("channels/messages/delete"), deletion).failure,
                 QStringLiteral("Messaggio non trovato."));
    }

    void invitesJoiningAndLeaving()
    {
        const QString route = QStringLiteral("servers/%1/invites").arg(m_server);
        const Settled fresh = actAs(token(QStringLiteral("mario")), route); // any member may invite
        QVERIFY2(fresh.answer, qPrintable(fresh.failure));
        const QString code = fresh.answer->value(QStringLiteral("code")).toString();
        QVERIFY(code.size() >= 8);
        QVERIFY(code != m_code);

        // Joining twice is harmless and lists the server once; a code typed in capitals works.
        QCOMPARE(join(QStringLiteral("luigi"), code).answer->value(QStringLiteral("server_id")).toInteger(), m_server);
        // Upper case plus a space on either side: the service has to normalise the code before it
        // can match.
        const Settled again = join(QStringLiteral("luigi"), QStringLiteral(" %1 ").arg(code.toUpper()));
        QVERIFY2(again.answer, qPrintable(again.failure));
        // Counts matches instead of using recordWith(), which stops at the first and would hide a
        // duplicate. The comparison adds 1 or 0.
        int listed = 0;
        for (const QCborValue &server : serversOf(QStringLiteral("luigi")))
            listed += server.toMap().value(QStringLiteral("id")).toInteger() == m_server;
        QCOMPARE(listed, 1);
        QVERIFY(postedId(QStringLiteral("luigi"), m_general, QStringLiteral("eccomi")) > 0);

        const Settled left = actAs(token(QStringLiteral("luigi")), QStringLiteral("servers/%1/leave").arg(m_server));
        QVERIFY2(left.answer, qPrintable(left.failure));
        QVERIFY(serversOf(QStringLiteral("luigi")).isEmpty());
        // For a refused call, failure holds the service's own message, so the exact text is
        // compared.
        QCOMPARE(readAs(token(QStringLiteral("luigi")), messagesRoute(m_general)).failure,
                 QStringLiteral("Non fai parte di questo server."));
        QCOMPARE(actAs(token(QStringLiteral("olga")), QStringLiteral("servers/%1/leave").arg(m_server)).failure,
                 QStringLiteral("Il proprietario non può lasciare il proprio server."));
    }

    // A page ends just before the "before" id, or at the newest message without one, and lists
    // oldest first. With 120 messages, indexes 0 to 119, a limit of 50 gives 70 to 119, then 20 to
    // 69, then the remaining 0 to 19.
    void paging_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("first"); // index into m_pagedIds of the page's oldest message
        QTest::addColumn<int>("count");

        // Turns an index into the id the service expects. The text starts with an ampersand, so it
        // has to follow a "?limit=" part.
        const auto before = [this](int index) { return QStringLiteral("&before=%1").arg(m_pagedIds.at(index)); };
        QTest::newRow("newest page") << QStringLiteral("?limit=50") << 70 << 50;
        QTest::newRow("the page before it") << QStringLiteral("?limit=50") + before(70) << 20 << 50;
        QTest::newRow("the oldest, short page") << QStringLiteral("?limit=50") + before(20) << 0 << 20;
        QTest::newRow("nothing before the first") << QStringLiteral("?limit=50") + before(0) << 0 << 0;
        // 500 is lowered to 50 without an error, so the expected page equals the first row's. A
        // limit of 0 is refused with 400 instead; see refusals_data().
        QTest::newRow("limit above 50 is clamped") << QStringLiteral("?limit=500") << 70 << 50;
        // The bound is exclusive: the seven messages before index 100 are 93 to 99.
        QTest::newRow("smaller limit") << QStringLiteral("?limit=7") + before(100) << 93 << 7;
    }

    void paging()
    {
        QFETCH(QString, query);
        QFETCH(int, first);
        QFETCH(int, count);
        // The same route is asked for in both address forms, and both must return the same page.
        for (const AddressForm form : {AddressForm::Path, AddressForm::Script}) {
            const RawReply reply = raw("GET", serviceAddress(form, messagesRoute(m_paged) + query), {},
                                       token(QStringLiteral("ugo")));
            QCOMPARE(reply.status, 200);
            const QJsonArray messages = reply.json.value(QStringLiteral("messages")).toArray();
            // mid(first, count) is the expected slice; for the row with count 0 it is an empty
            // list, so an empty page is checked too.
            QCOMPARE(idsOf(messages), m_pagedIds.mid(first, count));
            // first() needs a non-empty array. Where there is one, the body ties the ids to the
            // texts: first = 70 must be "n70".
            if (count > 0)
                QCOMPARE(messages.first().toObject().value(QStringLiteral("body")).toString(),
                         QStringLiteral("n%1").arg(first));
        }
    }

    // Each row is the caller, method, route, JSON body and expected status; an empty caller means
    // no token. Qt Test calls this after initTestCase(), so the real ids can be built into the
    // rows.
    void refusals_data()
    {
        ServiceUsers::addCallColumns();

        const QByteArray get = "GET";
        const QByteArray post = "POST";
        const QString server = QStringLiteral("servers/%1").arg(m_server);
        const QString general = messagesRoute(m_general);
        const QString deleteRoute = QStringLiteral("channels/messages/delete");
        const auto user = [this](const QString &name) {
            // A name not in m_ids becomes id 999999, which lets "nessuno" stand for an unknown
            // user.
            return compactJson({{QStringLiteral("user_id"), m_ids.value(name, 999999)}});
        };
        // Role first, user second. Both are qint64, so swapped arguments would compile; the same
        // goes for channel and message in the next helper.
        const auto assign = [](qint64 role, qint64 user) {
            return compactJson({{QStringLiteral("role_id"), role}, {QStringLiteral("user_id"), user}});
        };
        const auto deletion = [](qint64 channel, qint64 message) {
            return compactJson({{QStringLiteral("channel_id"), channel}, {QStringLiteral("message_id"), message}});
        };
        // Fixes the type to "text", so the rows about the type write their JSON by hand.
        const auto channel = [](const QString &name) {
            return compactJson({{QStringLiteral("name"), name}, {QStringLiteral("type"), QStringLiteral("text")}});
        };
        const auto named = [](const QString &name) { return compactJson({{QStringLiteral("name"), name}}); };
        const auto text = [](const QString &value) { return compactJson({{QStringLiteral("body"), value}}); };

        // A stranger reads and writes nothing of a server.
        QTest::newRow("stranger reads the server") << "nico" << get << server << QByteArray() << 403;
        // The server exists, so a stranger gets 403; an unknown one gives 404 further down.
        QTest::newRow("stranger reads members") << "nico" << get << server + "/members" << QByteArray() << 403;
        QTest::newRow("stranger reads roles") << "nico" << get << server + "/roles" << QByteArray() << 403;
        QTest::newRow("stranger reads a channel") << "nico" << get << general + "?limit=50" << QByteArray() << 403;
        QTest::newRow("stranger writes in a channel") << "nico" << post << general << text("ciao") << 403;
        // The message really is in this channel, so the refusal comes from nico's standing and not
        // from a bad reference.
        QTest::newRow("stranger deletes a message") << "nico" << post << deleteRoute << deletion(m_general, m_olgaMessage) << 403;
        QTest::newRow("stranger invites") << "nico" << post << server + "/invites" << QByteArray() << 403;
        QTest::newRow("stranger leaves") << "nico" << post << server + "/leave" << QByteArray() << 403;
        QTest::newRow("stranger makes a channel") << "nico" << post << server + "/channels" << channel("mia") << 403;
        QTest::newRow("without a token") << "" << get << QStringLiteral("servers") << QByteArray() << 401;

        // A plain member does not moderate.
        QTest::newRow("member kicks") << "mario" << post << server + "/kick" << user("kai") << 403;
        QTest::newRow("member bans") << "mario" << post << server + "/ban" << user("kai") << 403;
        QTest::newRow("member gives a role") << "mario" << post << server + "/roles/assign" << assign(m_adminRole, m_ids.value("mario")) << 403;
        QTest::newRow("member makes a channel") << "mario" << post << server + "/channels" << channel("mia") << 403;
        QTest::newRow("member deletes another's message") << "mario" << post << deleteRoute << deletion(m_general, m_olgaMessage) << 403;

        // Nobody acts on the owner; only the owner acts on an Admin; nobody on themselves.
        QTest::newRow("admin bans the owner") << "adele" << post << server + "/ban" << user("olga") << 403;
        QTest::newRow("admin kicks the owner") << "adele" << post << server + "/kick" << user("olga") << 403;
        QTest::newRow("admin bans an admin") << "adele" << post << server + "/ban" << user("ugo") << 403;
        QTest::newRow("admin kicks an admin") << "adele" << post << server + "/kick" << user("ugo") << 403;
        // olga has the right to kick, so acting on herself is answered as a bad request, 400, and
        // not as 403.
        QTest::newRow("owner kicks herself") << "olga" << post << server + "/kick" << user("olga") << 400;
        QTest::newRow("owner bans herself") << "olga" << post << server + "/ban" << user("olga") << 400;
        QTest::newRow("owner leaves") << "olga" << post << server + "/leave" << QByteArray() << 409;

        // Unknown things, and things of another server.
        QTest::newRow("unknown server") << "olga" << get << QStringLiteral("servers/999999") << QByteArray() << 404;
        QTest::newRow("unknown server, members") << "olga" << get << QStringLiteral("servers/999999/members") << QByteArray() << 404;
        QTest::newRow("unknown channel, read") << "olga" << get << messagesRoute(999999) << QByteArray() << 404;
        QTest::newRow("unknown channel, write") << "olga" << post << messagesRoute(999999) << text("ciao") << 404;
        QTest::newRow("unknown message") << "olga" << post << deleteRoute << deletion(m_general, 999999) << 404;
        // Both ids exist, but the message is in m_general. The 404 shows that a message has to
        // belong to the channel named with it.
        QTest::newRow("message named under another channel") << "olga" << post << deleteRoute << deletion(m_paged, m_olgaMessage) << 404;
        QTest::newRow("kick a non-member") << "olga" << post << server + "/kick" << user("nico") << 404;
        QTest::newRow("ban an unknown user") << "olga" << post << server + "/ban" << user("nessuno") << 404;
        // The role exists and olga may assign roles, so what fails is that it belongs to nico's
        // server.
        QTest::newRow("role of another server") << "olga" << post << server + "/roles/assign" << assign(m_otherAdminRole, m_ids.value("mario")) << 404;
        QTest::newRow("role to a non-member") << "olga" << post << server + "/roles/assign" << assign(m_adminRole, 999999) << 404;
        // 400 rather than 404, since the role does belong to this server but is not one to hand
        // out.
        QTest::newRow("the everyone role") << "olga" << post << server + "/roles/assign" << assign(m_everyoneRole, m_ids.value("mario")) << 400;
        QTest::newRow("unknown invite") << "nico" << post << QStringLiteral("invites/join") << compactJson({{QStringLiteral("code"), QStringLiteral("nonesiste")}}) << 404;
        QTest::newRow("stranger to nico's channel") << "olga" << get << messagesRoute(m_otherChannel) << QByteArray() << 403;

        // Channel names and types.
        const QString channels = server + "/channels";
        QTest::newRow("channel name taken") << "olga" << post << channels << channel("generale") << 409;
        QTest::newRow("empty channel name") << "olga" << post << channels << channel("") << 400;
        QTest::newRow("capitals") << "olga" << post << channels << channel("Giochi") << 400;
        QTest::newRow("a space") << "olga" << post << channels << channel("due parole") << 400;
        // Channel names are checked as sent, while server names and message bodies are trimmed
        // first; "giochi" followed by a line break is therefore refused, not shortened.
        QTest::newRow("a trailing line break") << "olga" << post << channels << channel("giochi\n") << 400;
        QTest::newRow("33 characters") << "olga" << post << channels << channel(QString(33, u'a')) << 400;
        // Written out as raw JSON because channel() sends no type but "text".
        QTest::newRow("a voice channel") << "olga" << post << channels << QByteArray(R"({"name":"voce","type":"voice"})") << 400;
        QTest::newRow("no type") << "olga" << post << channels << QByteArray(R"({"name":"voce"})") << 400;

        // Server names and other bodies.
        QTest::newRow("empty server name") << "olga" << post << QStringLiteral("servers") << named("") << 400;
        QTest::newRow("server name of spaces") << "olga" << post << QStringLiteral("servers") << named("   ") << 400;
        QTest::newRow("101 characters") << "olga" << post << QStringLiteral("servers") << named(QString(101, u'x')) << 400;
        // Each emoji is two UTF-16 units, so the name has a QString size of 200. It is accepted
        // while 101 plain letters are not, so the limit counts characters, not units. This is the
        // one row that expects success; it adds another server of olga's and leaves the members of
        // m_server as they were.
        QTest::newRow("100 emoji") << "olga" << post << QStringLiteral("servers") << named(QStringLiteral("\U0001F600").repeated(100)) << 201;
        // named() takes a QString, so a wrong JSON type has to be spelled out.
        QTest::newRow("server name as number") << "olga" << post << QStringLiteral("servers") << QByteArray(R"({"name":5})") << 400;
        QTest::newRow("empty message") << "olga" << post << general << text(" \n ") << 400;
        QTest::newRow("4001 characters") << "olga" << post << general << text(QString(4001, u'x')) << 400;
        QTest::newRow("body not JSON") << "olga" << post << general << QByteArray("ciao") << 400;
        QTest::newRow("user id as text") << "olga" << post << server + "/kick" << QByteArray(R"({"user_id":"5"})") << 400;
        QTest::newRow("code as number") << "nico" << post << QStringLiteral("invites/join") << QByteArray(R"({"code":5})") << 400;
        QTest::newRow("limit 0") << "olga" << get << general + "?limit=0" << QByteArray() << 400;
    }

    void refusals()
    {
        // Joins name and role text, such as "adeleAdmin" or "mario", so a lost member and a
        // changed role both show up in one list comparison.
        const auto membersWithRoles = [this] {
            QStringList names;
            for (const QCborValue &member : members(QStringLiteral("olga"), m_server))
                names.append(member.toMap().value(QStringLiteral("username")).toString()
                             + member.toMap().value(QStringLiteral("roles")).toString());
            return names;
        };
        const QStringList before = membersWithRoles();
        // Makes the row's call and describes a wrong outcome; an empty string means it went as
        // expected. It has to stay between the two snapshots.
        const QString mismatch = m_users.rowCallMismatch();
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // Nothing a refusal touched has changed: the same members with the same roles, and
        // olga's message still there.
        QCOMPARE(membersWithRoles(), before);
        // Read as mario, who is a member throughout. The channel holds so few messages that olga's
        // is still on the newest page.
        const RawReply general = raw("GET", serviceAddress(AddressForm::Path, messagesRoute(m_general)), {},
                                     token(QStringLiteral("mario")));
        QVERIFY(idsOf(general.json.value(QStringLiteral("messages")).toArray()).contains(m_olgaMessage));
    }

    // Declared last because its changes stay: bea ends up banned and ugo loses "Admin", while
    // refusal rows above count on ugo being an Admin.
    void kickedMayReturnBannedMayNot()
    {
        const QString server = QStringLiteral("servers/%1").arg(m_server);
        // An Admin moderates plain members.
        const Settled kicked = sendAs(token(QStringLiteral("adele")), server + "/kick",
                                      requestBody({{QStringLiteral("user_id"), m_ids.value(QStringLiteral("kai"))}}));
        QVERIFY2(kicked.answer, qPrintable(kicked.failure));
        QVERIFY(serversOf(QStringLiteral("kai")).isEmpty());
        QCOMPARE(raw("GET", serviceAddress(AddressForm::Path, messagesRoute(m_general)), {}, token(QStringLiteral("kai"))).status, 403);
        QVERIFY2(join(QStringLiteral("kai"), m_code).answer, "a kick is not a ban");

        const Settled banned = sendAs(token(QStringLiteral("adele")), server + "/ban",
                                      requestBody({{QStringLiteral("user_id"), m_ids.value(QStringLiteral("bea"))}}));
        QVERIFY2(banned.answer, qPrintable(banned.failure));
        QVERIFY(serversOf(QStringLiteral("bea")).isEmpty());
        // The same code that just let kai back in refuses bea, so it is the ban that decides and
        // not the code.
        QCOMPARE(join(QStringLiteral("bea"), m_code).failure, QStringLiteral("Sei stato bannato da questo server."));
        // Not with a fresh code either.
        const Settled fresh = actAs(token(QStringLiteral("mario")), server + "/invites");
        QVERIFY2(fresh.answer, qPrintable(fresh.failure));
        QCOMPARE(join(QStringLiteral("bea"), fresh.answer->value(QStringLiteral("code")).toString()).failure,
                 QStringLiteral("Sei stato bannato da questo server."));
        QCOMPARE(raw("GET", serviceAddress(AddressForm::Script, server), {}, token(QStringLiteral("bea"))).status, 403);

        // The owner may throw out an Admin, roles and all; back by invite, they are plain.
        const Settled ugoOut = sendAs(token(QStringLiteral("olga")), server + "/kick",
                                      requestBody({{QStringLiteral("user_id"), m_ids.value(QStringLiteral("ugo"))}}));
        QVERIFY2(ugoOut.answer, qPrintable(ugoOut.failure));
        QVERIFY(join(QStringLiteral("ugo"), m_code).answer);
        // The list is read by ugo himself, which also proves he is a member again. An empty role
        // text means the kick removed the assignment for good, not just while he was out.
        QCOMPARE(recordWith(members(QStringLiteral("ugo"), m_server), QStringLiteral("username"), QStringLiteral("ugo"))
                     .value(QStringLiteral("roles")).toString(), QString());
        // What the empty role text means in practice: the kind of kick adele made above is now
        // refused to him.
        QCOMPARE(sendAs(token(QStringLiteral("ugo")), server + "/kick",
                        requestBody({{QStringLiteral("user_id"), m_ids.value(QStringLiteral("mario"))}})).failure,
                 QStringLiteral("Solo il proprietario e gli amministratori possono farlo."));
    }
};

QTEST_MAIN(TestServiceServers)
#include "test_service_servers.moc"
