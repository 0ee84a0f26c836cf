#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <stdexcept>

// A failure of the database itself (disk, schema, a broken invariant), never of the caller's
// input: the server answers 500 and logs the statement, whose values are all placeholders.
struct DatabaseError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A prepared statement whose values only ever travel as bound parameters. Every step that
// fails throws DatabaseError, so callers read as straight-line code.
class SqlStatement
{
public:
    SqlStatement(const QSqlDatabase &db, const QString &text);

    SqlStatement &bind(const QVariant &value);
    SqlStatement &exec();

    bool next() { return m_query.next(); }
    QVariant value(int column) const { return m_query.value(column); }
    // The connection's latest inserted row, not this statement's: read it before the next
    // statement runs.
    qint64 lastInsertId() const { return m_query.lastInsertId().toLongLong(); }
    int rowsAffected() const { return m_query.numRowsAffected(); }

private:
    [[noreturn]] void fail(const char *step) const;

    QString m_text;
    QSqlQuery m_query;
};
