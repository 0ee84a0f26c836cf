#include "db/sql_statement.h"

#include <QSqlError>

SqlStatement::SqlStatement(const QSqlDatabase &db, const QString &text)
    : m_text(text), m_query(db)
{
    // Forward-only: results are read once, and SQLite need not keep rows around for seeking.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(text))
        fail("prepare");
}

SqlStatement &SqlStatement::bind(const QVariant &value)
{
    m_query.addBindValue(value);
    return *this;
}

SqlStatement &SqlStatement::exec()
{
    if (!m_query.exec())
        fail("exec");
    return *this;
}

void SqlStatement::fail(const char *step) const
{
    throw DatabaseError(QStringLiteral("%1 failed: %2 [%3]")
                            .arg(QLatin1String(step), m_query.lastError().text(), m_text)
                            .toStdString());
}
