#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

// A failure of the database itself (disk, schema, a broken invariant), never of the caller's
// input: the server answers 500 and logs the statement, whose values are all placeholders.
struct DatabaseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A query prepared once and lent out again and again (Database keeps them): parsing the same
// text for every request cost the service's one thread more than running it.
struct PreparedQuery
{
    QSqlQuery query;
    bool lent = false;
};

// A prepared statement whose values only ever travel as bound parameters. Every step that
// fails throws DatabaseError, so callers read as straight-line code.
class SqlStatement
{
public:
    // Prepares the text for this statement alone.
    SqlStatement(const QSqlDatabase &db, const QString &text);
    // Uses an already prepared query until this statement ends; it is reset then, so that it
    // holds no read snapshot while it waits for its next use.
    SqlStatement(PreparedQuery &prepared, const QString &text);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    SqlStatement &bind(const QVariant &value);
    SqlStatement &exec();

    bool next() { return m_query->next(); }
    QVariant value(int column) const { return m_query->value(column); }
    // The connection's latest inserted row, not this statement's: read it before the next
    // statement runs.
    qint64 lastInsertId() const { return m_query->lastInsertId().toLongLong(); }
    int rowsAffected() const { return m_query->numRowsAffected(); }

private:
    [[noreturn]] void fail(const char *step) const;
    [[noreturn]] void fail(const char *step, const QString &reason) const;

    QString m_text;
    std::optional<QSqlQuery> m_own;
    PreparedQuery *m_lent = nullptr;
    QSqlQuery *m_query = nullptr;
    int m_bound = 0; // values bound since the last run
};
