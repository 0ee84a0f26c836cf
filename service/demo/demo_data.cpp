/*
 * Fills an empty database with a small demo world, going through the stores and the ids they
 * return rather than inserting rows itself. seedIfEmpty runs everything inside one write
 * transaction: it creates the accounts first and collects their ids by username in a hash, then
 * builds friendships, a block and direct messages around the demo user. It passes that hash to
 * seedServer and seedMemberServer, which each create a server, let members join by invite and post
 * channel messages as them. chatLines is the shared pool of text, used for the longest
 * conversations here and, through randomChatLine, for the lines DemoChatter posts later.
 */
#include "demo/demo_data.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>

#include "db/database.h"
#include "store/accounts.h"
#include "store/channels.h"
#include "store/direct_messages.h"
#include "store/friends.h"
#include "store/server_members.h"
#include "store/servers.h"

namespace {

QString emailOf(const QString &username)
{
    return username == QLatin1String("demo") ? QString::fromLatin1(DemoData::mainEmail)
                                             : username + QStringLiteral("@murvo.local");
}

const QStringList &chatLines()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned reference. The list must not be empty: callers take an index modulo its size. Its
    // 20 entries alternate between two speakers, and the thread with giulia relies on that count
    // being even.
    static const QStringList lines = {
        QStringLiteral("Ciao! Come va?"),
        QStringLiteral("Tutto bene, grazie. E tu?"),
        QStringLiteral("Bene dai, un po' di lavoro ma niente di grave."),
        QStringLiteral("Hai visto il tramonto stasera? 🌅"),
        QStringLiteral("Sì, bellissimo!"),
        QStringLiteral("Stasera pizza?"),
        QStringLiteral("Volentieri 🍕"),
        QStringLiteral("A che ora ci vediamo?"),
        QStringLiteral("Verso le otto va bene?"),
        QStringLiteral("Perfetto, a dopo."),
        QStringLiteral("Ho finito il libro che mi hai prestato."),
        QStringLiteral("E allora? Ti è piaciuto?"),
        QStringLiteral("Molto, il finale non me lo aspettavo."),
        QStringLiteral("Domani piove, porta l'ombrello ☔"),
        QStringLiteral("Grazie per avermelo detto!"),
        QStringLiteral("Hai sentito Marco ultimamente?"),
        QStringLiteral("Sì, ieri. Sta preparando il trasloco."),
        QStringLiteral("Che ne dici di un caffè domattina?"),
        QStringLiteral("Ci sto ☕"),
        QStringLiteral("Buonanotte, a domani 😊"),
    };
    return lines;
}

// The demo user's server: giulia moderates beside demo, friends chat in every channel, and
// one channel sits outside the categories. "generale" keeps the empty topic a new server gives
// it, so both kinds of channel row show.
void seedServer(const DemoData::Stores &stores, const QHash<QString, qint64> &ids)
{
    const qint64 demo = ids.value(QStringLiteral("demo"));
    // DemoChatter looks this server up by the same DemoData::serverName together with its owner's
    // email, so both must stay in step with the constants.
    const qint64 server = stores.servers.create(demo, QString::fromUtf8(DemoData::serverName));
    const QString code = stores.servers.createInvite(demo, server);
    const QStringList talkers = {QStringLiteral("demo"), QStringLiteral("giulia"), QStringLiteral("marco"),
          QStringLiteral("sara"), QStringLiteral("luca"), QStringLiteral("paolo")};
    // mid(1) skips demo, who created the server; the other five join with the same code. Joining
    // has to come before the role assignment and the messages below: a member_roles row refers to
    // a server_members row by foreign key.
    for (const QString &name : talkers.mid(1))
        stores.servers.join(ids.value(name), code);
    // The role is picked out by its name, so if no role were called "Admin" the loop would end
    // without promoting anyone and without an error.
    for (const QJsonValue role : stores.members.roles(demo, server)) {
        if (role[QStringLiteral("name")].toString() == QLatin1String("Admin"))
            stores.members.assignRole(demo, server, role[QStringLiteral("id")].toInteger(),
                                      ids.value(QStringLiteral("giulia")));
    }

    // Read before this function adds a category or channel of its own, so element 0 of each list
    // is what the new server came with. A missing element would read as id 0 rather than fail
    // here.
    const QJsonObject detail = stores.servers.detail(demo, server);
    const qint64 textCategory = detail[QStringLiteral("categories")][0][QStringLiteral("id")].toInteger();
    const qint64 general = detail[QStringLiteral("channels")][0][QStringLiteral("id")].toInteger();
    const qint64 freeTime = stores.servers.addCategory(demo, server, QStringLiteral("Tempo libero"));

    // Creates the channel as soon as it is called and returns its id. The calls sit in a braced
    // list, which C++ evaluates left to right, so channels are created in the order written.
    // std::nullopt leaves a channel outside the categories.
    const auto place = [&](const char *name, std::optional<qint64> category, const char *topic) {
        return stores.channels.create(demo, server, QString::fromUtf8(name),
                                      Channels::Placement{category, QString::fromUtf8(topic)});
    };
    // Each channel with the lines its members trade there.
    const QList<std::pair<qint64, QStringList>> channels = {
        {place("annunci", std::nullopt, "Novità sul server, scritte dagli amministratori"),
         {QStringLiteral("Benvenuti su Amici di Murvo! 🎉"),
          QStringLiteral("Ricordate: niente spoiler fuori da #cinema."),
          QStringLiteral("Nuovo canale #giochi per le serate online.")}},
        {place("presentazioni", textCategory, "Appena arrivato? Dicci chi sei"),
         {QStringLiteral("Ciao a tutti, sono nuova qui!"),
          QStringLiteral("Benvenuta! Da dove scrivi?"),
          QStringLiteral("Da Bologna 😊"),
          QStringLiteral("Io sono di Torino, piacere.")}},
        {place("cinema", freeTime, "Film e serie da consigliare, senza spoiler"),
         {QStringLiteral("Avete visto l'ultimo film di Sorrentino?"),
          QStringLiteral("Sì, la fotografia è incredibile."),
          QStringLiteral("Stasera maratona di commedie anni '80 🍿"),
          QStringLiteral("Consigliatemi una serie corta, due stagioni al massimo."),
          QStringLiteral("Prova quella sul faro in Scozia, bellissima.")}},
        {place("musica", freeTime, "Cosa state ascoltando?"),
         {QStringLiteral("In loop da una settimana con il nuovo album 🎧"),
          QStringLiteral("Qualcuno va al concerto di sabato?"),
          QStringLiteral("Io ci sono, ho preso i biglietti ieri."),
          QStringLiteral("Playlist per studiare: solo pianoforte.")}},
        {place("giochi", freeTime, "Videogiochi e giochi da tavolo"),
         {QStringLiteral("Partita a Catan venerdì?"),
          QStringLiteral("Porto io le pizze 🍕"),
          QStringLiteral("Chi ha voglia di un torneo online stasera?"),
          QStringLiteral("Io! Dopo le nove però."),
          QStringLiteral("Ho perso di nuovo a scacchi contro Luca 😅")}},
    };

    // About three hundred messages: most in "generale", a few dozen in each other channel.
    const QStringList &lines = chatLines();
    for (int i = 0; i < 200; ++i)
        stores.channels.send(ids.value(talkers.at(i % talkers.size())), general, lines.at(i % lines.size()));
    for (int c = 0; c < channels.size(); ++c) {
        const auto &[id, channelLines] = channels.at(c);
        // Index 0 is "annunci", whose three lines are posted once each; the other four channels
        // get 25 messages apiece, which makes 200 + 3 + 100 = 303 with "generale". Moving another
        // channel to the front of the list would hand it this special case.
        const int count = c == 0 ? 3 : 25;
        for (int i = 0; i < count; ++i) {
            // In "annunci" only the first two talkers write, demo and giulia, the owner and the
            // member given the Admin role. Elsewhere adding c shifts the starting speaker, so
            // channel 1 opens with giulia and channel 2 with marco.
            const QString &author = c == 0 ? talkers.at(i % 2) : talkers.at((i + c) % talkers.size());
            stores.channels.send(ids.value(author), id, channelLines.at(i % channelLines.size()));
        }
    }
}

// Sara's server, where demo is one of the members: kicking someone there is refused, and
// leaving it is allowed, which the demo user's own server cannot show.
void seedMemberServer(const DemoData::Stores &stores, const QHash<QString, qint64> &ids)
{
    const qint64 sara = ids.value(QStringLiteral("sara"));
    const qint64 server = stores.servers.create(sara, QString::fromUtf8(DemoData::memberServerName));
    const QString code = stores.servers.createInvite(sara, server);
    // Only these three join, so the conversations below use just them and sara; giulia and paolo
    // are not members here.
    for (const char *name : {"demo", "marco", "luca"})
        stores.servers.join(ids.value(QLatin1String(name)), code);

    const QJsonObject detail = stores.servers.detail(sara, server);
    const qint64 textCategory = detail[QStringLiteral("categories")][0][QStringLiteral("id")].toInteger();
    const qint64 general = detail[QStringLiteral("channels")][0][QStringLiteral("id")].toInteger();
    const qint64 recipes = stores.channels.create(
        sara, server, QStringLiteral("ricette"),
        Channels::Placement{textCategory, QStringLiteral("Le ricette di casa, passo per passo")});

    const QList<std::pair<const char *, const char *>> generalLines = {
        {"sara", "Benvenuti in Cucina italiana! Qui si parla solo di cibo 🍝"},
        {"luca", "Stasera provo la carbonara, niente panna promesso."},
        {"marco", "Guanciale, pecorino, uova e pepe. Basta così."},
        {"demo", "Io porto il tiramisù sabato."},
        {"sara", "Allora ci vediamo tutti da me alle otto."},
    };
    // Usernames are plain ASCII, so Latin-1 is enough for the lookup, while the lines hold accents
    // and emoji and must be decoded as UTF-8. An author missing from ids would give id 0, not an
    // error.
    for (const auto &[author, line] : generalLines)
        stores.channels.send(ids.value(QLatin1String(author)), general, QString::fromUtf8(line));
    const QList<std::pair<const char *, const char *>> recipeLines = {
        {"sara", "Ragù della nonna: tre ore a fuoco lento, non una di meno."},
        {"luca", "Pesto: basilico, pinoli, aglio, parmigiano, pecorino e olio buono."},
        {"demo", "Qualcuno ha una ricetta per la focaccia?"},
        {"sara", "Farina, acqua, lievito, sale e tanto olio. Domani scrivo le dosi."},
    };
    for (const auto &[author, line] : recipeLines)
        stores.channels.send(ids.value(QLatin1String(author)), recipes, QString::fromUtf8(line));
}

} // namespace

namespace DemoData {

// Returns true when it seeded and false when a user already existed. The stores' own writes on
// this database join the outer transaction, so an exception part-way rolls back the accounts too,
// and the next call finds no users and starts afresh. Every account gets the same password.
bool seedIfEmpty(Database &db, const Stores &stores, const QString &password)
{
    Accounts &accounts = stores.accounts;
    DirectMessages &messages = stores.messages;
    Friends &friends = stores.friends;
    return db.write([&] {
        // Counted inside the transaction, which already holds SQLite's write lock, so no other
        // connection can add a user between this check and the inserts.
        SqlStatement users = db.statement(QStringLiteral("SELECT COUNT(*) FROM users"));
        users.exec();
        if (users.next() && users.value(0).toLongLong() > 0)
            return false;

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QHash<QString, qint64> ids;
        const QStringList everyone = {QStringLiteral("demo"),  QStringLiteral("giulia"),
          QStringLiteral("marco"), QStringLiteral("sara"),
          QStringLiteral("luca"),  QStringLiteral("paolo"),
          QStringLiteral("bot_rumoroso")};
        // Runs before anything else is seeded, as the later steps find their users in ids or by
        // username.
        for (const QString &name : everyone)
            ids.insert(name, accounts.create(name, emailOf(name), password, now).id);
        const qint64 demo = ids.value(QStringLiteral("demo"));

        // Asked both ways, a request becomes a friendship.
        for (const QString &name : everyone.mid(1, 3)) {
            // mid(1, 3) covers giulia, marco and sara, who end up as friends.
            friends.sendRequest(demo, name);
            friends.sendRequest(ids.value(name), QStringLiteral("demo"));
        }
        // Asked one way only, so both stay pending: luca's request is one demo has received,
        // paolo's is one demo has sent.
        friends.sendRequest(ids.value(QStringLiteral("luca")), QStringLiteral("demo"));
        friends.sendRequest(demo, QStringLiteral("paolo"));
        friends.block(demo, QStringLiteral("bot_rumoroso"));

        const QStringList &lines = chatLines();
        const qint64 giulia = ids.value(QStringLiteral("giulia"));
        const qint64 withGiulia = messages.open(demo, QStringLiteral("giulia"));
        // Fifteen passes over the 20 lines. Even lines go to giulia and odd ones to demo, so
        // "Ciao! Come va?" is hers and the answer is demo's in every pass; with an odd number of
        // lines the speakers would swap on each one.
        for (int i = 0; i < 300; ++i)
            messages.send(i % 2 == 0 ? giulia : demo, withGiulia, lines.at(i % lines.size()));

        const qint64 marco = ids.value(QStringLiteral("marco"));
        const qint64 withMarco = messages.open(demo, QStringLiteral("marco"));
        messages.send(marco, withMarco, QStringLiteral("Ehi, sabato vieni alla partita?"));
        messages.send(demo, withMarco, QStringLiteral("Certo! Porto io le bibite."));
        messages.send(marco, withMarco, QStringLiteral("Grande ⚽"));

        const qint64 weekend = messages.createGroup(
            demo, QStringLiteral("Weekend"),
            {QStringLiteral("giulia"), QStringLiteral("marco"), QStringLiteral("sara")});
        messages.send(demo, weekend, QStringLiteral("Allora, dove andiamo questo weekend?"));
        messages.send(ids.value(QStringLiteral("sara")), weekend, QStringLiteral("Al lago! 🏞️"));
        messages.send(giulia, weekend, QStringLiteral("Per me va benissimo."));
        messages.send(marco, weekend, QStringLiteral("Io porto la macchina, partiamo alle nove."));

        seedServer(stores, ids);
        seedMemberServer(stores, ids);
        return true;
    });
}

QString randomChatLine()
{
    const QStringList &lines = chatLines();
    // bounded excludes its upper limit, so the index runs from 0 to size - 1. The cast selects the
    // int overload, as size() returns a wider type. Picks are independent, so the same line can
    // come twice in a row.
    return lines.at(QRandomGenerator::global()->bounded(int(lines.size())));
}

} // namespace DemoData
