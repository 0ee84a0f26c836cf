// Feeds arbitrary request bodies through what the routes read them with: JsonBody's parse and
// typed fields, the typed-text rule that messages, server and group names pass, and the answer
// that echoes an accepted message. Checks that
// - a body accepted as an object is one: a "{" and a "}" with only whitespace outside (after
//   an optional byte order mark), and anything else is refused with a 400, never another error;
// - a text field is accepted exactly when it is a string that has a UTF-8 form (what the
//   database keeps must be what the answer echoes), and comes back as the body holds it;
// - an integer field is accepted exactly when it is a whole number that a double holds exactly,
//   and comes back as that number;
// - a text list is accepted exactly when every item would be accepted as a text;
// - typed text comes back trimmed, non-empty, within its limit in code points, unchanged when
//   typed again, and a refusal means it was blank or too long;
// - a message answer carrying an accepted text reads back, in the client's own JSON reader,
//   as that very text.
// Every key the routes read is asked for, and every key the body holds.

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <optional>

#include "fuzz_check.h"
#include "http/api_error.h"
#include "http/api_reply.h"
#include "http/json_body.h"
#include "records/json_reader.h"
#include "store/message_text.h"
#include "store/typed_text.h"

namespace {

const QStringList routeKeys = {
    QStringLiteral("action"),     QStringLiteral("body"),       QStringLiteral("channel_id"),
    QStringLiteral("code"),       QStringLiteral("email"),      QStringLiteral("message_id"),
    QStringLiteral("name"),       QStringLiteral("password"),   QStringLiteral("request_id"),
    QStringLiteral("role_id"),    QStringLiteral("thread_id"),  QStringLiteral("type"),
    QStringLiteral("user_id"),    QStringLiteral("username"),   QStringLiteral("usernames"),
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool looksLikeOneObject(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    qsizetype first = 0, last = bytes.size() - 1;
    while (first <= last && isJsonSpace(bytes[first]))
        ++first;
    while (last >= first && isJsonSpace(bytes[last]))
        --last;
    return last > first && bytes[first] == '{' && bytes[last] == '}';
}

// Whether the text survives the trip to UTF-8 and back, as it must to be stored and echoed.
// A leading U+FEFF is text here, not a byte order mark (QString::fromUtf8 would drop it).
bool hasUtf8Form(const QString &text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString back = utf8.decode(text.toUtf8());
    return !utf8.hasError() && back == text;
}

bool acceptableText(const QJsonValue &value)
{
    return value.isString() && hasUtf8Form(value.toString());
}

qsizetype codePoints(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

template<class Read>
bool refused(Read &&read)
{
    try {
        read();
        return false;
    } catch (const ApiError &error) {
        fuzzCheck(error.status() == 400, "a body was refused with a status other than 400");
        return true;
    }
}

void checkTyped(const QString &typed, qsizetype limit)
{
    std::optional<QString> kept;
    const bool refusedIt = refused([&] {
        kept = typedText(typed, limit, QStringLiteral("empty"), QStringLiteral("over %1"));
    });
    const QString trimmed = typed.trimmed();
    if (refusedIt) {
        fuzzCheck(trimmed.isEmpty() || codePoints(trimmed) > limit, "typed text refused though it fits", typed);
        return;
    }
    fuzzCheck(!kept->isEmpty() && *kept == kept->trimmed(), "typed text kept blank or untrimmed", typed);
    fuzzCheck(codePoints(*kept) <= limit, "typed text kept past its limit", typed);
    fuzzCheck(typed.contains(*kept), "typed text kept what was not typed", typed);
    fuzzCheck(hasUtf8Form(*kept), "typed text lost its UTF-8 form", typed);
    fuzzCheck(typedText(*kept, limit, {}, QStringLiteral("%1")) == *kept, "typed text changes when typed again", typed);
}

// The answer to a posted message, read as the client reads it.
void checkEcho(const QString &text)
{
    const QByteArray answer =
        ApiReply::created({{QStringLiteral("message"), MessageText::record(1, QStringLiteral("u"), text, 0)}}).bytes();
    const std::optional<QCborValue> read = readJson(QString::fromUtf8(answer));
    fuzzCheck(read && read->isMap(), "the client cannot read the answer echoing a message", answer);
    const QCborValue body = read->toMap().value(QStringLiteral("message")).toMap().value(QStringLiteral("body"));
    fuzzCheck(body.isString() && body.toString() == text, "the echoed message differs from the one accepted", answer);
}

void readText(const JsonBody &body, const QString &key)
{
    const QJsonValue value = body.object().value(key);
    QString text;
    if (refused([&] { text = body.text(key); })) {
        fuzzCheck(!acceptableText(value), "a text field was refused though it is a storable string", key);
        return;
    }
    fuzzCheck(acceptableText(value), "a text field was accepted though it is no storable string", key);
    fuzzCheck(text == value.toString(), "a text field came back changed", key);

    checkTyped(text, MessageText::maxCharacters);
    checkTyped(text, 3);
    std::optional<QString> message;
    if (!refused([&] { message = MessageText::accepted(text); }))
        checkEcho(*message);
}

void readInteger(const JsonBody &body, const QString &key)
{
    const QJsonValue value = body.object().value(key);
    const double number = value.toDouble();
    constexpr double exactLimit = 9007199254740992.0; // 2^53: beyond it a double skips integers
    const bool exact = value.isDouble() && std::isfinite(number) && std::floor(number) == number
                       && std::fabs(number) <= exactLimit;
    qint64 id = 0;
    if (refused([&] { id = body.integer(key); })) {
        fuzzCheck(!exact, "an integer field was refused though it is a whole number", key);
        return;
    }
    fuzzCheck(exact, "an integer field was accepted though it is no exact whole number", key);
    fuzzCheck(static_cast<double>(id) == number, "an integer field came back as another number", key);
}

void readTextList(const JsonBody &body, const QString &key)
{
    const QJsonValue value = body.object().value(key);
    bool acceptable = value.isArray();
    for (const QJsonValue item : value.toArray())
        acceptable = acceptable && acceptableText(item);
    QStringList list;
    if (refused([&] { list = body.textList(key); })) {
        fuzzCheck(!acceptable, "a text list was refused though every item is a storable string", key);
        return;
    }
    fuzzCheck(acceptable, "a text list was accepted with an item that is no storable string", key);
    const QJsonArray items = value.toArray();
    fuzzCheck(list.size() == items.size(), "a text list came back with another length", key);
    for (qsizetype i = 0; i < list.size(); ++i)
        fuzzCheck(list[i] == items[i].toString(), "a text list item came back changed", key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<JsonBody> body;
    if (refused([&] { body = JsonBody::parse(bytes); }))
        return 0;
    fuzzCheck(looksLikeOneObject(bytes), "a body was accepted that is not one JSON object", bytes);

    QStringList keys = routeKeys;
    keys += body->object().keys();
    for (const QString &key : keys) {
        readText(*body, key);
        readInteger(*body, key);
        readTextList(*body, key);
    }
    return 0;
}
