#include "store/message_text.h"

#include "store/typed_text.h"

namespace MessageText {

QString accepted(const QString &body)
{
    return typedText(body, maxCharacters, QStringLiteral("Il messaggio è vuoto."),
                     QStringLiteral("Il messaggio supera i %1 caratteri."));
}

} // namespace MessageText
