#pragma once

#include <QString>
#include <exception>

// A refusal that reaches the caller as {"error":{"message":…}} with this status. Handlers
// throw it from any depth; the server turns it into the answer, so no handler builds error
// bodies by hand. Messages are Italian: the client shows them to its users unchanged.
class ApiError : public std::exception
{
public:
    ApiError(int status, QString message) : m_status(status), m_message(std::move(message)) {}

    int status() const noexcept { return m_status; }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return "request refused"; }

    static ApiError badRequest(const QString &message) { return {400, message}; }
    static ApiError unauthorized(const QString &message) { return {401, message}; }
    static ApiError forbidden(const QString &message) { return {403, message}; }
    static ApiError notFound(const QString &message) { return {404, message}; }
    static ApiError conflict(const QString &message) { return {409, message}; }

private:
    int m_status;
    QString m_message;
};
