#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

struct Account
{
    qint64 id = 0;
    QString username;
    QString email;
    QString role;

    QJsonObject toJson() const; // the client's user record: id, username, email, role
};

// Registration and credential checks. Refusals are ApiErrors whose texts the client shows.
class Accounts
{
public:
    explicit Accounts(Database &db) : m_db(db) {}

    // 400 for a malformed username, e-mail or password, 409 when the username or the e-mail
    // address is taken.
    Account create(const QString &username, const QString &email, const QString &password,
                   qint64 now);
    // 401 for an unknown address and a wrong password alike: the answer must not tell which
    // addresses have accounts.
    Account authenticate(const QString &email, const QString &password);
    std::optional<Account> byId(qint64 id) const;

private:
    Database &m_db;
};
