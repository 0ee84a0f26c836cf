#pragma once

#include <QString>
#include <exception>

// The one failure of a service request, with a text ready to show to the user unchanged.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message, bool unreachable = false)
        : m_message(std::move(message)), m_unreachable(unreachable)
    {
    }

    const QString &message() const noexcept { return m_message; }
    // No answer came from the service at all: the connection was refused, reset or timed out,
    // the host was not found, or TLS failed. Anything the service answered, even a refusal or
    // something that is not JSON, is an answer.
    bool unreachable() const noexcept { return m_unreachable; }
    const char *what() const noexcept override { return "service request failed"; }

private:
    QString m_message;
    bool m_unreachable = false;
};
