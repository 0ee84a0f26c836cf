#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class ApiError;
class Database;

struct Account
{
    qint64 id = 0;
    QString username;
    QString email;
    QString role;

    QJsonObject toJson() const; // the client's user record: id, username, email, role
};

// An account about to be made, its fields checked.
struct NewAccount
{
    QString username;
    QString email; // trimmed
    QString password;
};

// What a sign-in is checked against.
struct Credentials
{
    Account account;
    QString passwordHash;
};

// Registration and credential checks. Refusals are ApiErrors whose texts the client shows.
// Hashing a password is slow on purpose, so the steps that need no hash are apart and a
// caller can hash elsewhere in between.
class Accounts
{
public:
    explicit Accounts(Database &db) : m_db(db) {}

    // create() in one go: check, hash, insert.
    Account create(const QString &username, const QString &email, const QString &password,
                   qint64 now);

    // 400 for a malformed username, e-mail or password, 409 when the username or the e-mail
    // address is taken (looked at again by insert(), as a hash takes a while).
    NewAccount checkNew(const QString &username, const QString &email, const QString &password) const;
    // 409 when the username or the e-mail address was taken meanwhile.
    Account insert(const NewAccount &account, const QString &passwordHash, qint64 now);

    // Nothing for an unknown address. Whether or not, the caller refuses a failed sign-in
    // with refusal(), after a password check of the same cost: the answer must not tell
    // which addresses have accounts.
    std::optional<Credentials> credentials(const QString &email) const;
    static ApiError refusal();

    std::optional<Account> byId(qint64 id) const;

private:
    Database &m_db;
};
