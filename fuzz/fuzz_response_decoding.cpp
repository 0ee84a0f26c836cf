// Feeds arbitrary service answers through the code that reads them: the charset choice, the
// JSON reader, the error text and every record rule. Checks what each promises, that the
// reader reads a document as Qt's own JSON parser does wherever both accept it (in the user's
// locale, see fuzz/run), and that whatever the reader accepts comes back unchanged through
// the JSON writer.
//
// Input layout: byte 0 picks the Content-Type (the last choice takes it from the input, up
// to the first newline), bytes 1-2 the status, the rest is the body.

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringDecoder>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "records/json_reader.h"
#include "records/json_writer.h"
#include "records/record_error.h"
#include "records/records.h"
#include "client/response_decoding.h"

namespace {

const char *const contentTypes[] = {
    "",
    "application/json",
    "application/json; charset=utf-8",
    "application/json;charset=\"UTF-8\"",
    "application/json; charset=iso-8859-1",
    "application/json; charset=latin-1",
    "application/json; charset=us-ascii",
    "application/json; charset=koi8-r",
    "text/plain",
    "text/plain; charset=utf-8",
    "text/html; charset=ascii",
    "application/problem+json",
};
constexpr size_t contentTypeCount = sizeof(contentTypes) / sizeof(contentTypes[0]);

[[noreturn]] void fail(const char *what, const QByteArray &detail = {})
{
    std::fprintf(stderr, "fuzz_response_decoding: %s\n%s\n", what, detail.constData());
    std::abort();
}

void check(bool holds, const char *what, const QByteArray &detail = {})
{
    if (!holds)
        fail(what, detail);
}

// Every rule of records:: on one key of one record, with what each rule promises.
void readKey(const QCborValue &record, const QString &key)
{
    const QCborValue value = records::field(record, key);
    check(record.isMap() || value.isUndefined(), "a non-object record has a field");

    try {
        const qint64 id = records::id(record, key);
        check(value.isInteger() && value.toInteger() == id, "id accepted a non-integer");
    } catch (const RecordError &) {
        check(!value.isInteger(), "id refused an integer");
    }
    try {
        check(records::resultInteger(record, key) == value.toInteger(), "resultInteger differs");
    } catch (const RecordError &) {
        check(!value.isInteger(), "resultInteger refused an integer");
    }

    const QString fallback = QStringLiteral("\x01fallback");
    const QString text = records::text(record, key, fallback);
    check(text == records::toText(value, fallback), "text differs from toText");
    const bool shown = value.isString() || value.isInteger() || value.isDouble() || value.isBool();
    check(shown == (text != fallback) || (value.isString() && value.toString() == fallback),
          "text fell back for a shown value, or showed a hidden one");

    const bool one = records::isOne(record, key);
    check(one == ((value.isInteger() && value.toInteger() == 1) || (value.isDouble() && value.toDouble() == 1.0)),
          "isOne");
    check(records::isOneOrTrue(record, key) == (one || value.isTrue()), "isOneOrTrue");

    const QCborArray list = records::list(record, key);
    check(value.isArray() ? list == value.toArray() : list.isEmpty(), "list");
    try {
        const QCborArray result = records::resultList(record, key);
        check(value.isArray() ? result == value.toArray() : (value.isUndefined() || value.isNull()) && result.isEmpty(),
              "resultList accepted a non-list");
    } catch (const RecordError &) {
        check(!value.isArray() && !value.isUndefined() && !value.isNull(), "resultList refused a list");
    }
}

// Records are objects found anywhere in the answer: the answer itself, list elements, nested
// objects. Each is read on its own keys and on a key it lacks.
void readRecords(const QCborValue &value)
{
    if (value.isMap()) {
        const QCborMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            readKey(value, it.key().toString());
            readRecords(it.value());
        }
        readKey(value, QStringLiteral("\x02missing"));
    } else if (value.isArray()) {
        for (const QCborValue &item : value.toArray()) {
            readKey(item, QStringLiteral("id"));
            readRecords(item);
        }
    }
}

// Whether `again`, read back from the writer's output, is the value `original` the reader
// produced. Everything must come back as it was, but for doubles:
// - if one with an integral value is written without a fraction ("92233720368372500" for the
//   double 92233720368372496) it reads back as an exact integer; what must hold is that this
//   integer rounds to the very same double;
// - JSON has no infinities (1e999 reads as one), so the writer puts null.
bool sameAfterRoundTrip(const QCborValue &original, const QCborValue &again)
{
    switch (original.type()) {
    case QCborValue::Map: {
        if (!again.isMap())
            return false;
        const QCborMap a = original.toMap(), b = again.toMap();
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key().toString() != j.key().toString() || !sameAfterRoundTrip(i.value(), j.value()))
                return false;
        }
        return true;
    }
    case QCborValue::Array: {
        if (!again.isArray())
            return false;
        const QCborArray a = original.toArray(), b = again.toArray();
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!sameAfterRoundTrip(a.at(i), b.at(i)))
                return false;
        }
        return true;
    }
    case QCborValue::String:
        return again.isString() && again.toString() == original.toString();
    case QCborValue::Integer:
        return again.isInteger() && again.toInteger() == original.toInteger();
    case QCborValue::Double: {
        const double d = original.toDouble();
        if (!std::isfinite(d))
            return again.isNull();
        // The sign of a zero means nothing in an answer and need not survive ("-0.0" may be
        // written "0.0").
        if (again.isDouble())
            return again.toDouble() == d;
        return again.isInteger() && static_cast<double>(again.toInteger()) == d;
    }
    default:
        return again.type() == original.type();
    }
}

// Whether our reader read the document as Qt's own JSON parser does, where both accept it
// (ours is stricter in places: a lower nesting limit, no 1e999 refusal). Qt's parser keeps no
// integer/double distinction and reads -0.0 as 0, so numbers are compared by value.
bool sameAsQtReads(const QCborValue &ours, const QJsonValue &qt)
{
    switch (ours.type()) {
    case QCborValue::Map: {
        if (!qt.isObject())
            return false;
        // Qt 6.4's QJsonObject::contains() misses some keys it holds (seen with keys mixing
        // Latin-1 letters and C1 controls), so its members are looked up through its iteration.
        QMap<QString, QJsonValue> members;
        const QJsonObject object = qt.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            members.insert(it.key(), it.value());
        const QCborMap map = ours.toMap();
        if (map.size() != members.size())
            return false;
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto member = members.constFind(it.key().toString());
            if (member == members.cend() || !sameAsQtReads(it.value(), *member))
                return false;
        }
        return true;
    }
    case QCborValue::Array: {
        const QCborArray array = ours.toArray();
        if (!qt.isArray() || array.size() != qt.toArray().size())
            return false;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!sameAsQtReads(array.at(i), qt.toArray().at(i)))
                return false;
        }
        return true;
    }
    case QCborValue::String:
        return qt.isString() && qt.toString() == ours.toString();
    case QCborValue::Integer:
        return qt.isDouble() && qt.toDouble() == static_cast<double>(ours.toInteger());
    case QCborValue::Double:
        return qt.isDouble() && qt.toDouble() == ours.toDouble();
    case QCborValue::True:
        return qt.isBool() && qt.toBool();
    case QCborValue::False:
        return qt.isBool() && !qt.toBool();
    case QCborValue::Null:
        return qt.isNull();
    default:
        return false;
    }
}

void compareWithQt(const QString &text, const QCborValue &ours)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const QJsonValue qt = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    check(sameAsQtReads(ours, qt), "the reader disagrees with Qt's JSON parser", text.toUtf8());
}

void roundTrip(const QCborValue &value)
{
    const QByteArray written = writeJson(value);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(written);
    check(!utf8.hasError(), "the writer wrote invalid UTF-8", written);
    const std::optional<QCborValue> again = readJson(text);
    check(again.has_value(), "the reader refused what the writer wrote", written);
    check(sameAfterRoundTrip(value, *again), "a value changed through writer and reader", written);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // As QCoreApplication does on Unix: the user's locale is in force (its decimal separator
    // too) for all the C library's number conversions.
    std::setlocale(LC_ALL, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    HttpResponse response;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const size_t choice = data[0] % (contentTypeCount + 1);
    response.status = 100 + ((data[1] << 8) | data[2]) % 500;
    QByteArray rest = input.mid(3);
    if (choice < contentTypeCount) {
        response.contentType = contentTypes[choice];
    } else {
        const qsizetype newline = rest.indexOf('\n');
        response.contentType = rest.left(newline < 0 ? 0 : newline);
        rest = rest.mid(newline + 1);
    }
    response.body = rest;

    const response_decoding::Charset charset = response_decoding::charsetOf(response.contentType);
    const std::optional<QString> text = response_decoding::bodyText(response);
    if (charset == response_decoding::Charset::Latin1)
        check(text && text->size() == response.body.size(), "Latin-1 text is not one letter a byte");
    if (charset == response_decoding::Charset::Ascii) {
        bool ascii = true;
        for (const char c : response.body)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        check(text.has_value() == ascii, "US-ASCII accepted a high byte or refused plain ASCII");
    }

    const std::optional<QCborMap> answer = response_decoding::tryJson(response);
    if (answer) {
        const QCborValue record(*answer);
        const QString message = response_decoding::errorMessage(response.status, *answer);
        if (!answer->value(QStringLiteral("error")).isMap())
            check(message == QStringLiteral("Errore %1").arg(response.status), "errorMessage without error object");
        readRecords(record);
    }
    if (text) {
        const std::optional<QCborValue> value = readJson(*text);
        if (value) {
            check(value->isMap() == answer.has_value(), "tryJson disagrees with readJson");
            if (value->isMap() || value->isArray())
                compareWithQt(*text, *value);
            roundTrip(*value);
        }
    }
    return 0;
}
