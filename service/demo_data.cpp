/*
 * Fills an empty database with demo accounts and their conversations, and supplies single lines
 * for later chatter. The whole seeding runs inside one db.write call: it counts the users, creates
 * the accounts, ties them together, and then writes the threads, each stage using the ids that the
 * earlier ones returned. The long chat and the random line draw on the same fixed list, so that
 * list has to stay non-empty.
 */
#include "demo_data.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

#include "accounts.h"
#include "database.h"
#include "direct_messages.h"
#include "friends.h"

namespace {

// The demo account takes its address from the header constant; the others get their user name in
// front of the fixed domain. Changing mainEmail therefore moves the demo account alone.
QString emailOf(const QString &username)
{
    return username == QLatin1String("demo") ? QString::fromLatin1(DemoData::mainEmail)
                                             : username + QStringLiteral("@murvo.local");
}

// The list is built on the first call and then shared by reference. Neighbouring lines answer each
// other, and there are 20 of them: with an even count, a line keeps the same speaker each time the
// seeding loop comes round to it.
const QStringList &chatLines()
{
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

} // namespace

namespace DemoData {

bool seedIfEmpty(Database &db, Accounts &accounts, DirectMessages &messages, Friends &friends,
                 const QString &password)
{
    return db.write([&] {
        SqlStatement users = db.statement(QStringLiteral("SELECT COUNT(*) FROM users"));
        users.exec();
        // A single existing user is enough to stop, before a store has been asked to change
        // anything.
        if (users.next() && users.value(0).toLongLong() > 0)
            return false;

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QHash<QString, qint64> ids;
        // The order matters: mid(1, 3) below takes positions 1 to 3, giulia, marco and sara, as
        // the friends.
        const QStringList everyone = {QStringLiteral("demo"),  QStringLiteral("giulia"),
                                      QStringLiteral("marco"), QStringLiteral("sara"),
                                      QStringLiteral("luca"),  QStringLiteral("paolo"),
                                      QStringLiteral("bot_rumoroso")};
        // The accounts share one password and one creation time, and their new ids are kept by
        // name for the steps below.
        for (const QString &name : everyone)
            ids.insert(name, accounts.create(name, emailOf(name), password, now).id);
        const qint64 demo = ids.value(QStringLiteral("demo"));

        // Asked both ways, a request becomes a friendship.
        for (const QString &name : everyone.mid(1, 3)) {
            friends.sendRequest(demo, name);
            friends.sendRequest(ids.value(name), QStringLiteral("demo"));
        }
        // These two are asked one way only, which leaves one request incoming and one outgoing for
        // the demo user.
        friends.sendRequest(ids.value(QStringLiteral("luca")), QStringLiteral("demo"));
        friends.sendRequest(demo, QStringLiteral("paolo"));
        friends.block(demo, QStringLiteral("bot_rumoroso"));

        const QStringList &lines = chatLines();
        const qint64 giulia = ids.value(QStringLiteral("giulia"));
        const qint64 withGiulia = messages.open(demo, QStringLiteral("giulia"));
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
        return true;
    });
}

QString randomChatLine()
{
    const QStringList &lines = chatLines();
    // The upper bound is exclusive, so 20 lines give an index from 0 to 19.
    return lines.at(QRandomGenerator::global()->bounded(int(lines.size())));
}

} // namespace DemoData
