/*
 * Trims before measuring, so whitespace around the text does not count towards the limit and the
 * text returned is the one measured.
 */
#include "store/typed_text.h"

#include <QList>

#include "http/api_error.h"

QString typedText(const QString &typed, qsizetype maxCharacters, const QString &whenEmpty,
                  const QString &whenTooLong)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        throw ApiError::badRequest(whenEmpty);
    if (text.toUcs4().size() > maxCharacters)
        throw ApiError::badRequest(whenTooLong.arg(maxCharacters));
    return text;
}
