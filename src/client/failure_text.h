#pragma once

#include <QString>

// What the user reads when an operation failed in a way that is not the service's (or the
// connection's) to explain.
inline const QString &genericFailureText()
{
    static const QString text = QStringLiteral("Errore imprevisto. Riprova.");
    return text;
}
