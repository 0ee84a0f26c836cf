#include "db/wal_checkpointer.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

WalCheckpointer::~WalCheckpointer()
{
    quit();
    wait();
}

void WalCheckpointer::run()
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("murvo-service-checkpoints-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        // A connection belongs to the thread that opened it, so it is made, used and closed here.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        if (db.open()) {
            QTimer timer;
            timer.setInterval(m_intervalMs);
            QObject::connect(&timer, &QTimer::timeout, [&db] {
                // Best effort: a checkpoint that cannot finish now finishes on the next tick.
                QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            });
            timer.start();
            exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
