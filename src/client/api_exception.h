#pragma once

#include <QString>
#include <exception>

// The one failure of a service request, with a text ready to show to the user unchanged.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString message) : m_message(std::move(message)) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return "service request failed"; }

private:
    QString m_message;
};
