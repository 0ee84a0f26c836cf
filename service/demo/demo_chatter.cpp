#include "demo/demo_chatter.h"

#include <QRandomGenerator>
#include <QtDebug>

#include "db/database.h"
#include "demo/demo_data.h"
#include "http/api_error.h"
#include "store/channels.h"
#include "store/direct_messages.h"

DemoChatter::DemoChatter(const Stores &stores, int intervalSeconds)
    : m_stores(stores)
    , m_intervalMs(intervalSeconds * 1000)
{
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
        m_stores.channels.send(ids.value(1).toLongLong(), ids.value(0).toLongLong(), DemoData::randomChatLine());
    } catch (const ApiError &error) {
        qInfo("murvo-service: demo channel chat skipped: %s", qPrintable(error.message()));
    }
}
