#include "db/database.h"

#include <QAtomicInt>
#include <QSqlError>

#include "db/database_schema.h"

namespace {

QString uniqueConnectionName()
{
    // Tests open several databases in one process; Qt keys connections by name.
    static QAtomicInt counter;
    return QStringLiteral("murvo-service-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

Database::Database(const QString &path) : m_connectionName(uniqueConnectionName())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    if (!m_db.open())
        throw DatabaseError(("cannot open the database: " + m_db.lastError().text()).toStdString());

    // WAL lets a crash lose nothing that was committed; NORMAL syncs at checkpoints only,
    // which still survives the process being killed (only a power cut may drop the last
    // commits). Foreign keys are off by default in SQLite and must be asked for per connection.
    statement(QStringLiteral("PRAGMA journal_mode = WAL")).exec();
    statement(QStringLiteral("PRAGMA synchronous = NORMAL")).exec();
    statement(QStringLiteral("PRAGMA foreign_keys = ON")).exec();
    statement(QStringLiteral("PRAGMA busy_timeout = 5000")).exec();
    // The WalCheckpointer keeps the log short; a commit checkpoints by itself only when the
    // log has grown far past what that thread leaves behind (a burst, or no checkpointer).
    statement(QStringLiteral("PRAGMA wal_autocheckpoint = 4000")).exec();
    migrate();
}

Database::~Database()
{
    m_prepared.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

SqlStatement Database::statement(const QString &text) const
{
    std::shared_ptr<PreparedQuery> &prepared = m_prepared[text];
    if (!prepared) {
        auto made = std::make_shared<PreparedQuery>(PreparedQuery{QSqlQuery(m_db), false});
        made->query.setForwardOnly(true);
        if (!made->query.prepare(text)) {
            m_prepared.remove(text);
            // Prepares it again, to fail with the statement's own report.
            return SqlStatement(m_db, text);
        }
        prepared = std::move(made);
    }
    if (prepared->lent)
        return SqlStatement(m_db, text);
    return SqlStatement(*prepared, text);
}

int Database::schemaVersion() const
{
    SqlStatement query = statement(QStringLiteral("SELECT version FROM schema_version"));
    query.exec();
    return query.next() ? query.value(0).toInt() : 0;
}

void Database::migrate()
{
    write([&] {
        statement(QStringLiteral(
                      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"))
            .exec();
        SqlStatement count = statement(QStringLiteral("SELECT COUNT(*) FROM schema_version"));
        count.exec();
        if (count.next() && count.value(0).toInt() == 0)
            statement(QStringLiteral("INSERT INTO schema_version (version) VALUES (0)")).exec();
    });

    const QList<QStringList> &steps = schemaMigrations();
    const int current = schemaVersion();
    if (current > steps.size())
        throw DatabaseError("the database was written by a newer murvo-service");

    // One transaction per step, so an interrupted upgrade leaves a consistent older version.
    for (int version = current; version < steps.size(); ++version) {
        write([&] {
            for (const QString &sql : steps[version])
                statement(sql).exec();
            statement(QStringLiteral("UPDATE schema_version SET version = ?"))
                .bind(version + 1)
                .exec();
        });
    }
}

void Database::begin()
{
    // IMMEDIATE takes the write lock up front, so a transaction never fails half-way because
    // another connection (a backup, a maintenance shell) started writing meanwhile.
    statement(QStringLiteral("BEGIN IMMEDIATE")).exec();
}

void Database::commit()
{
    statement(QStringLiteral("COMMIT")).exec();
}

void Database::rollback()
{
    // Best effort: a failed statement may already have ended the transaction.
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
}
