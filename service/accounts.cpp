/*
 * Creates accounts, checks credentials and looks accounts up by id, all on the users table.
 * Registration validates first, then hashes, then checks for duplicates and inserts inside one
 * write transaction. Sign-in reads the row and its hash together and verifies the password in
 * code, not in SQL. Malformed, taken or wrong input leaves as an ApiError, while a missing id is
 * an empty optional for the caller to judge.
 */
#include "accounts.h"

#include <QRegularExpression>

#include "api_error.h"
#include "database.h"
#include "secrets.h"

namespace {

// The same rule as the client's registration form, so what the form lets through is accepted.
const QRegularExpression usernamePattern(QStringLiteral("^[a-z0-9_]{3,20}$"));

constexpr qsizetype minimumPasswordLength = 8;
// Argon2 takes any length, but a password of a megabyte is a mistake or an attack.
constexpr qsizetype maximumPasswordLength = 1024;

// Deliberately loose: one @ with text on both sides and a dot in the domain. Whether the
// mailbox exists is not something a form can tell.
bool plausibleEmail(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

// Reads by position, so a SELECT used with it must begin with id, username, email, role in that
// order. Further columns may follow, as password_hash does at index 4 in authenticate.
Account accountFrom(const SqlStatement &row)
{
    return {row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
            row.value(3).toString()};
}

// The SQL must have exactly one placeholder; the answer is whether a first row comes back.
bool exists(Database &db, const QString &sql, const QString &value)
{
    SqlStatement query = db.statement(sql);
    query.bind(value).exec();
    return query.next();
}

} // namespace

QJsonObject Account::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("username"), username},
            {QStringLiteral("email"), email},
            {QStringLiteral("role"), role}};
}

Account Accounts::create(const QString &username, const QString &email, const QString &password,
                         qint64 now)
{
    if (!usernamePattern.match(username).hasMatch())
        throw ApiError::badRequest(QStringLiteral(
            "Il nome utente deve avere da 3 a 20 caratteri tra lettere minuscole, cifre e _."));
    // The trimmed address is what gets checked, stored and returned, and authenticate trims too,
    // so stray blanks around it do not matter.
    const QString address = email.trimmed();
    if (!plausibleEmail(address))
        throw ApiError::badRequest(QStringLiteral("Indirizzo e-mail non valido."));
    // Counts code points, not UTF-16 units: seven emoji outside the basic plane take 14 units but
    // count as 7, and are refused as too short.
    const qsizetype length = password.toUcs4().size();
    if (length < minimumPasswordLength)
        throw ApiError::badRequest(
            QStringLiteral("La password deve avere almeno %1 caratteri.").arg(minimumPasswordLength));
    if (length > maximumPasswordLength)
        throw ApiError::badRequest(QStringLiteral("La password è troppo lunga."));

    // Hashing takes a while and needs no lock: done before the transaction opens.
    const QString hash = Secrets::hashPassword(password);

    // The lookups share the transaction with the insert, and give each conflict its own message
    // before the table's UNIQUE constraints would reject the row. The email column is NOCASE, so
    // an address differing only in ASCII case counts as taken.
    return m_db.write([&] {
        if (exists(m_db, QStringLiteral("SELECT 1 FROM users WHERE username = ?"), username))
            throw ApiError::conflict(QStringLiteral("Questo nome utente è già in uso."));
        if (exists(m_db, QStringLiteral("SELECT 1 FROM users WHERE email = ?"), address))
            throw ApiError::conflict(QStringLiteral("Esiste già un account con questa e-mail."));
        SqlStatement insert = m_db.statement(QStringLiteral(
            "INSERT INTO users (username, email, password_hash, role, created_at) "
            "VALUES (?, ?, ?, 'user', ?)"));
        insert.bind(username).bind(address).bind(hash).bind(now).exec();
        return Account{insert.lastInsertId(), username, address, QStringLiteral("user")};
    });
}

Account Accounts::authenticate(const QString &email, const QString &password)
{
    const QString refusal = QStringLiteral("E-mail o password non corretti.");
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT id, username, email, role, password_hash FROM users WHERE email = ?"));
    query.bind(email.trimmed()).exec();
    if (!query.next()) {
        // An unknown address costs a password check as well, so that a quicker answer does not
        // reveal what the shared refusal text hides.
        Secrets::verifyAgainstDummy(password);
        throw ApiError::unauthorized(refusal);
    }
    const Account account = accountFrom(query);
    // The query still stands on the matched row, so the hash can be read from it without entering
    // Account.
    if (!Secrets::verifyPassword(password, query.value(4).toString()))
        throw ApiError::unauthorized(refusal);
    return account;
}

std::optional<Account> Accounts::byId(qint64 id) const
{
    SqlStatement query =
        m_db.statement(QStringLiteral("SELECT id, username, email, role FROM users WHERE id = ?"));
    query.bind(id).exec();
    if (!query.next())
        return std::nullopt;
    return accountFrom(query);
}
