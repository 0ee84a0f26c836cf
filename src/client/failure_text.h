#pragma once

#include <QString>
#include <exception>

// What a screen shows for a failed operation: the service client's own text for an
// ApiException, the generic text for anything else.
QString failureText(std::exception_ptr failure);

inline const QString &genericFailureText()
{
    static const QString text = QStringLiteral("Errore imprevisto. Riprova.");
    return text;
}
