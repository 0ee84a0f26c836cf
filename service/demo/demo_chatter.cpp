#include "demo/demo_chatter.h"

#include <QRandomGenerator>
#include <QtDebug>

#include "db/database.h"
#include "demo/demo_data.h"
#include "http/api_error.h"
#include "store/channels.h"
#include "store/direct_messages.h"
#include "store/presence.h"

DemoChatter::DemoChatter(const Stores &stores, int intervalSeconds)
    : m_stores(stores)
    , m_intervalMs(intervalSeconds * 1000)
{
    // They are around from the start, as well as after every line they post.
    for (const char *talker : {DemoData::chattyFriend, DemoData::channelTalker}) {
        if (const qint64 id = userId(talker))
            m_stores.presence.touch(id);
    }
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { post(); });
    schedule();
}

void DemoChatter::schedule()
{
    // A random wait between the interval and twice it reads like a person typing, not a clock.
    m_timer.start(m_intervalMs + QRandomGenerator::global()->bounded(m_intervalMs + 1));
}

void DemoChatter::post()
{
    postInThread();
    postInChannel();
    schedule();
}

qint64 DemoChatter::userId(const char *username) const
{
    SqlStatement query = m_stores.db.statement(QStringLiteral("SELECT id FROM users WHERE username = ?"));
    query.bind(QString::fromLatin1(username)).exec();
    return query.next() ? query.value(0).toLongLong() : 0;
}

void DemoChatter::postInThread()
{
    // Looked up each time: the demo user may have been renamed away or the thread left, and
    // then the friend simply stays quiet.
    SqlStatement ids = m_stores.db.statement(QStringLiteral(
        "SELECT f.id, d.id FROM users f, users d WHERE f.username = ? AND d.email = ?"));
    ids.bind(QString::fromLatin1(DemoData::chattyFriend))
        .bind(QString::fromLatin1(DemoData::mainEmail))
        .exec();
    if (!ids.next())
        return;
    const qint64 author = ids.value(0).toLongLong();
    const qint64 demo = ids.value(1).toLongLong();
    try {
        const qint64 thread = m_stores.messages.open(demo, QString::fromLatin1(DemoData::chattyFriend));
        m_stores.messages.send(author, thread, DemoData::randomChatLine());
        m_stores.presence.touch(author);
    } catch (const ApiError &error) {
        qInfo("murvo-service: demo chat skipped: %s", qPrintable(error.message()));
    }
}

void DemoChatter::postInChannel()
{
    // The same care as above: a talker kicked from the demo server, or the channel gone,
    // ends the chatter without ending the service.
    SqlStatement ids = m_stores.db.statement(QStringLiteral(
        "SELECT c.id, t.id FROM channels c "
        "JOIN servers s ON s.id = c.server_id JOIN users o ON o.id = s.owner_id "
        "JOIN users t ON t.username = ? "
        "WHERE s.name = ? AND c.name = ? AND o.email = ?"));
    ids.bind(QString::fromLatin1(DemoData::channelTalker))
        .bind(QString::fromUtf8(DemoData::serverName))
        .bind(QString::fromLatin1(DemoData::chattyChannel))
        .bind(QString::fromLatin1(DemoData::mainEmail))
        .exec();
    if (!ids.next())
        return;
    try {
        const qint64 author = ids.value(1).toLongLong();
        m_stores.channels.send(author, ids.value(0).toLongLong(), DemoData::randomChatLine());
        m_stores.presence.touch(author);
    } catch (const ApiError &error) {
        qInfo("murvo-service: demo channel chat skipped: %s", qPrintable(error.message()));
    }
}
