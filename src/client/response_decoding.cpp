/*
 * Turns the raw bytes of an answer into a JSON object, and a refusal into a text for the user.
 * tryJson() takes its text from bodyText(), which decodes in the encoding charsetOf() picks from
 * the Content-Type. errorMessage() works on a map that is already decoded.
 */
#include "client/response_decoding.h"

#include <QStringDecoder>

#include "records/json_reader.h"
#include "records/records.h"

namespace response_decoding {

namespace {

QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value.trimmed().toLower();
}

} // namespace

Charset charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        // The first charset parameter decides, as each branch below returns. charset=" UTF-8 " is
        // trimmed inside its quotes too and ends as utf-8.
        const QByteArray name = unquoted(param.mid(eq + 1));
        if (name == "utf-8" || name == "utf8")
            return Charset::Utf8;
        if (name == "iso-8859-1" || name == "iso8859-1" || name == "iso_8859-1" || name == "latin1"
            || name == "latin-1" || name == "l1")
            return Charset::Latin1;
        if (name == "us-ascii" || name == "ascii")
            return Charset::Ascii;
        return Charset::Latin1; // a charset we do not know
    }
    return mediaType == "application/json" ? Charset::Utf8 : Charset::Latin1;
}

std::optional<QString> bodyText(const HttpResponse &response)
{
    switch (charsetOf(response.contentType)) {
    case Charset::Utf8: {
        // Stateless makes a sequence cut off at the end of the body an error instead of a state
        // kept for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The QString type matters: decode() returns a proxy that only converts on assignment, and
        // hasError() means nothing before that.
        QString text = decoder.decode(response.body);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    case Charset::Ascii:
        for (const char c : response.body) {
            // char may be signed: without the cast, byte 0xE9 would be -23 and pass as ASCII.
            if (static_cast<unsigned char>(c) > 0x7f)
                return std::nullopt;
        }
        return QString::fromLatin1(response.body);
    case Charset::Latin1:
        break;
    }
    // Latin-1 has a character for each byte value, so this path cannot fail.
    return QString::fromLatin1(response.body);
}

std::optional<QCborMap> tryJson(const HttpResponse &response)
{
    const std::optional<QString> text = bodyText(response);
    if (!text)
        return std::nullopt;
    const std::optional<QCborValue> value = readJson(*text);
    if (!value || !value->isMap())
        return std::nullopt;
    return value->toMap();
}

QString errorMessage(int status, const QCborMap &answer)
{
    const QCborValue error = answer.value(QStringLiteral("error"));
    // With status 503, an error that is missing or a plain string gives "Errore 503".
    if (error.isMap())
        return records::text(error, u"message", QStringLiteral("Errore"));
    return QStringLiteral("Errore %1").arg(status);
}

} // namespace response_decoding
