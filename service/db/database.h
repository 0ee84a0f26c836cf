#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <type_traits>

#include "db/sql_statement.h"

// The service's one SQLite database, opened with foreign keys enforced and a write-ahead log,
// and migrated to the newest schema before anything else touches it.
class Database
{
public:
    // Throws DatabaseError when the file cannot be opened or migrated, or was written by a
    // newer version of the service.
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QSqlDatabase &connection() const { return m_db; }
    // The text is prepared on its first use and kept for the next ones; a text still in use
    // further up the stack gets a statement of its own.
    SqlStatement statement(const QString &text) const;

    int schemaVersion() const;

    // Runs work inside one transaction: committed when it returns, rolled back when it throws
    // (the exception goes on). A write inside another joins it, so a batch of store calls (the
    // demo seed) commits or rolls back as a whole.
    template<typename Work>
    decltype(auto) write(Work &&work)
    {
        if (m_writeDepth > 0)
            return work();
        begin();
        struct Depth
        {
            int &value;
            explicit Depth(int &v) : value(v) { ++value; }
            ~Depth() { --value; }
        };
        try {
            const Depth depth(m_writeDepth);
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                commit();
            } else {
                decltype(auto) result = work();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    void begin();
    void commit();
    void rollback();
    void migrate();

    int m_writeDepth = 0;
    QString m_connectionName;
    QSqlDatabase m_db;
    // Keyed by the statement's text, which never holds a value (those are bound), so the
    // service's own statements are all it ever holds.
    mutable QHash<QString, std::shared_ptr<PreparedQuery>> m_prepared;
};
