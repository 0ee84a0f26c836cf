#include "store/message_text.h"

#include "http/api_error.h"

namespace MessageText {

QString accepted(const QString &body)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        throw ApiError::badRequest(QStringLiteral("Il messaggio è vuoto."));
    if (text.toUcs4().size() > maxCharacters)
        throw ApiError::badRequest(
            QStringLiteral("Il messaggio supera i %1 caratteri.").arg(maxCharacters));
    return text;
}

} // namespace MessageText
