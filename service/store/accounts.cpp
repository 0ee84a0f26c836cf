/*
 * Keeps accounts in the users table: checks a registration, inserts its row, and finds accounts by
 * e-mail address or id. A registration runs checkNew(), then the hash, then insert(); create()
 * does all three, or a caller does the hashing itself in between. insert() repeats only the search
 * for taken names and addresses, so it must be given what checkNew() returned. For a sign-in the
 * caller compares the hash from credentials() and throws refusal() on failure.
 */
#include "store/accounts.h"

#include <QRegularExpression>

#include "db/database.h"
#include "http/api_error.h"
#include "store/secrets.h"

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

// Reads by position, so a query must select id, username, email and role first and in this order,
// with next() already having returned true. Further columns may follow, as password_hash does at
// index 4 in credentials().
Account accountFrom(const SqlStatement &row)
{
    return {row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
            row.value(3).toString()};
}

bool exists(Database &db, const QString &sql, const QString &value)
{
    SqlStatement query = db.statement(sql);
    query.bind(value).exec();
    return query.next();
}

void refuseTaken(Database &db, const QString &username, const QString &address)
{
    if (exists(db, QStringLiteral("SELECT 1 FROM users WHERE username = ?"), username))
        throw ApiError::conflict(QStringLiteral("Questo nome utente è già in uso."));
    if (exists(db, QStringLiteral("SELECT 1 FROM users WHERE email = ?"), address))
        throw ApiError::conflict(QStringLiteral("Esiste già un account con questa e-mail."));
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
    const NewAccount account = checkNew(username, email, password);
    return insert(account, Secrets::hashPassword(account.password), now);
}

NewAccount Accounts::checkNew(const QString &username, const QString &email,
                              const QString &password) const
{
    if (!usernamePattern.match(username).hasMatch())
        throw ApiError::badRequest(QStringLiteral(
            "Il nome utente deve avere da 3 a 20 caratteri tra lettere minuscole, cifre e _."));
    // The trimmed address is the one checked, searched for and stored. credentials() trims as
    // well, so spaces typed around it at sign-in do not prevent a match.
    const QString address = email.trimmed();
    if (!plausibleEmail(address))
        throw ApiError::badRequest(QStringLiteral("Indirizzo e-mail non valido."));
    // Counts code points, where size() would count UTF-16 units: an emoji that takes two units
    // counts once, so four of them make 4 characters, not 8, and are too short.
    const qsizetype length = password.toUcs4().size();
    if (length < minimumPasswordLength)
        throw ApiError::badRequest(
            QStringLiteral("La password deve avere almeno %1 caratteri.").arg(minimumPasswordLength));
    if (length > maximumPasswordLength)
        throw ApiError::badRequest(QStringLiteral("La password è troppo lunga."));
    // Already here so that a taken name costs no hash; insert() looks again.
    refuseTaken(m_db, username, address);
    return {username, address, password};
}

Account Accounts::insert(const NewAccount &account, const QString &passwordHash, qint64 now)
{
    return m_db.write([&] {
        // Belongs in the same write() as the INSERT: the search in checkNew() was made before the
        // hash and may be out of date by now.
        refuseTaken(m_db, account.username, account.email);
        SqlStatement insert = m_db.statement(QStringLiteral(
            "INSERT INTO users (username, email, password_hash, role, created_at) "
            "VALUES (?, ?, ?, 'user', ?)"));
        insert.bind(account.username).bind(account.email).bind(passwordHash).bind(now).exec();
        // The row is not read back, so this role repeats the 'user' literal in the SQL above; the
        // two must change together.
        return Account{insert.lastInsertId(), account.username, account.email, QStringLiteral("user")};
    });
}

std::optional<Credentials> Accounts::credentials(const QString &email) const
{
    SqlStatement query = m_db.statement(QStringLiteral(
        "SELECT id, username, email, role, password_hash FROM users WHERE email = ?"));
    query.bind(email.trimmed()).exec();
    if (!query.next())
        return std::nullopt;
    return Credentials{accountFrom(query), query.value(4).toString()};
}

ApiError Accounts::refusal()
{
    return ApiError::unauthorized(QStringLiteral("E-mail o password non corretti."));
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
