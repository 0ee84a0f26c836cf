#include "db/sql_statement.h"

#include <QSqlError>

SqlStatement::SqlStatement(const QSqlDatabase &db, const QString &text)
    : m_text(text), m_own(std::in_place, db)
{
    m_query = &*m_own;
    // Forward-only: results are read once, and SQLite need not keep rows around for seeking.
    m_query->setForwardOnly(true);
    if (!m_query->prepare(text))
        fail("prepare");
}

SqlStatement::SqlStatement(PreparedQuery &prepared, const QString &text)
    : m_text(text), m_lent(&prepared), m_query(&prepared.query)
{
    m_lent->lent = true;
}

SqlStatement::~SqlStatement()
{
    if (m_lent) {
        m_query->finish();
        m_lent->lent = false;
    }
}

SqlStatement &SqlStatement::bind(const QVariant &value)
{
    // By position from the first: a lent query still holds the values of its last use.
    m_query->bindValue(m_bound++, value);
    return *this;
}

SqlStatement &SqlStatement::exec()
{
    // A statement given fewer values than at its last use must fail as a fresh one would,
    // not run with what the last caller left behind.
    const bool complete = m_bound == m_query->boundValues().size();
    m_bound = 0;
    if (!complete)
        fail("exec", QStringLiteral("fewer values bound than at its last run"));
    if (!m_query->exec())
        fail("exec");
    return *this;
}

void SqlStatement::fail(const char *step) const
{
    fail(step, m_query->lastError().text());
}

void SqlStatement::fail(const char *step, const QString &reason) const
{
    throw DatabaseError(QStringLiteral("%1 failed: %2 [%3]")
                            .arg(QLatin1String(step), reason, m_text)
                            .toStdString());
}
