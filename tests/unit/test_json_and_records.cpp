// The JSON reader and writer the client uses instead of Qt's (which cannot tell 12 from 12.0),
// and the rules for reading the service's records out of what they give.

#include <QCborArray>
#include <QCborMap>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

#include "records/json_reader.h"
#include "records/json_writer.h"
#include "records/record_error.h"
#include "records/records.h"
#include "domain/channel_rows.h"

namespace {

// The type is part of what is compared, at every depth: the integer 12 and the double 12.0
// must stay apart.
QString shape(const QCborValue &value)
{
    // A recursive printer: scalars get a type prefix, containers wrap the shapes of their items,
    // so a whole tree compares as one string and a failure shows both trees.
    switch (value.type()) {
    case QCborValue::Integer:
        return QStringLiteral("int ") + QString::number(value.toInteger());
    case QCborValue::Double:
        // 17 significant digits tell any two different doubles apart. The 'g' format drops a
        // trailing .0, so 12.0 gives "double 12" and only the prefix separates it from "int 12".
        return QStringLiteral("double ") + QString::number(value.toDouble(), 'g', 17);
    case QCborValue::String:
        // The text goes in decoded and unquoted, so the expected strings hold the characters
        // themselves and not their escapes.
        return QStringLiteral("string ") + value.toString();
    case QCborValue::Array: {
        QStringList items;
        for (const QCborValue &item : value.toArray())
            items << shape(item);
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    case QCborValue::Map: {
        QStringList items;
        // toMap() returns by value: the local keeps one map alive while both iterators walk it.
        const QCborMap map = value.toMap();
        // Entries come out in the order the map holds them, unsorted, so a reader that loses the
        // document's key order fails the comparison.
        for (auto it = map.begin(); it != map.end(); ++it)
            items << it.key().toString() + QStringLiteral(": ") + shape(it.value());
        return u'{' + items.join(QStringLiteral(", ")) + u'}';
    }
    default:
        // These need no prefix: their JSON words cannot be taken for a string, which would carry
        // "string " in front.
        return QString::fromUtf8(writeJson(value)); // true, false, null
    }
}

QCborValue parsed(const char *json)
{
    const std::optional<QCborValue> value = readJson(QString::fromUtf8(json));
    // This ends the whole run and throws nothing, so a broken fixture cannot pass for a refused
    // record even when parsed() is called inside resultOf().
    if (!value)
        qFatal("fixture is not JSON: %s", json);
    return *value;
}

// Runs fn and gives what it returned, or "RecordError" when it threw that.
template<typename Fn>
QString resultOf(Fn fn)
{
    try {
        // QVariant gives integers and strings one textual form, so the qint64 12 becomes "12" and
        // fits the same expected column as "RecordError". Other exceptions are not caught and fail
        // the test.
        return QVariant::fromValue(fn()).toString();
    } catch (const RecordError &) {
        return QStringLiteral("RecordError");
    }
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot named x_data fills the table for x,
// which then runs once per row. The column names must match the QFETCH variable names.
class TestJsonAndRecords : public QObject
{
    Q_OBJECT

private slots:
    void readsValues_data()
    {
        // Qt Test stores a bare literal in a row as a QString, which suits these columns. Where a
        // column is a QByteArray, the literals have to be wrapped, as in the tables further down.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("integer") << "12" << "int 12";
        QTest::newRow("negative integer") << "-12" << "int -12";
        // An integer has no negative zero, so the sign is lost here.
        QTest::newRow("minus zero is the integer 0") << "-0" << "int 0";
        // The spelling decides the type, not the value: a fraction or an exponent makes a double
        // even when the number is whole.
        QTest::newRow("fraction .0 is a double") << "12.0" << "double 12";
        QTest::newRow("exponent is a double") << "1e2" << "double 100";
        QTest::newRow("upper exponent with sign") << "1E+2" << "double 100";
        QTest::newRow("negative exponent") << "25e-1" << "double 2.5";
        QTest::newRow("fraction") << "-0.125" << "double -0.125";
        QTest::newRow("int64 max") << "9223372036854775807" << "int 9223372036854775807";
        // The magnitude is one more than int64 max, so reading the digits as a positive qint64 and
        // negating afterwards would overflow.
        QTest::newRow("int64 min") << "-9223372036854775808" << "int -9223372036854775808";
        // One past the largest integer falls back to a double instead of wrapping or being
        // refused. The value is exactly 2^63, which prints as 9.2233720368547758e+18.
        QTest::newRow("past int64 max") << "9223372036854775808" << "double 9.2233720368547758e+18";
        // The nearest double is -2^63, so the last digit is lost: out of the integer range a
        // number is kept only approximately.
        QTest::newRow("past int64 min") << "-9223372036854775809" << "double -9.2233720368547758e+18";
        QTest::newRow("30 digits") << "123456789012345678901234567890" << "double 1.2345678901234568e+29";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("false") << "false" << "false";
        QTest::newRow("null") << "null" << "null";
        QTest::newRow("surrounding whitespace") << " \t\r\n 7 \n" << "int 7";
        QTest::newRow("simple escapes") << "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"" << "string a\"b\\c/d\b\f\n\r\t";
        // The raw literal hands the backslashes to the reader instead of the compiler. Hex digits
        // count in either case.
        QTest::newRow("unicode escape") << R"("caf\u00e9 caf\u00E9")" << "string café café";
        // The two halves make one character: 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
        QTest::newRow("surrogate pair") << R"("\ud83d\ude00!")" << "string 😀!";
        QTest::newRow("raw non-ASCII") << "\"Zoë 😀\"" << "string Zoë 😀";
        // Only characters below U+0020 must be escaped in a JSON string, and DEL is U+007F.
        QTest::newRow("DEL is no control character") << "\"a\x7f\"" << "string a\x7f";
        QTest::newRow("empty containers") << R"({"a":[],"b":{}})" << "{a: [], b: {}}";
        QTest::newRow("nesting with spaces") << R"( { "a" : [ 1 , { "b" : null } ] , "c" : "d" } )"
                                             << "{a: [int 1, {b: null}], c: string d}";
        QTest::newRow("keys in document order") << R"({"z":1,"a":2,"m":3})" << "{z: int 1, a: int 2, m: int 3}";
        // The later value replaces the first one in its place: a becomes 3 but still stands before
        // b.
        QTest::newRow("repeated key keeps the last") << R"({"a":1,"b":2,"a":3})" << "{a: int 3, b: int 2}";
        QTest::newRow("integer and double in an array") << "[12,12.0,1e1]" << "[int 12, double 12, double 10]";
    }

    void readsValues()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QCborValue> value = readJson(text);
        // A failed QVERIFY returns from the test, so the dereference below is reached only with a
        // value.
        QVERIFY(value);
        QCOMPARE(shape(*value), expected);
    }

    void refusesTexts_data()
    {
        QTest::addColumn<QString>("text");

        // Besides broken numbers, strings and containers, the list has complete values with
        // something after them, such as 1 2, which a reader that stops after the first value would
        // accept. Vertical tab and no-break space are not JSON whitespace. The literal "\x0b" "1"
        // is split because a hex escape swallows all hex digits that follow it. The empty text
        // gets a readable row name.
        for (const char *text :
             {"", "   ", "01", "-01", "-", "+1", ".5", "1.", "1.e3", "1e", "1e+", "0x10", "NaN", "Infinity",
              "-Infinity", "tru", "nul", "True", "'a'", "\"abc", "\"a\\\"", "\"\\x41\"", "\"\\u12\"", "\"\\u12G4\"",
              "\"\\U00e9\"", "[1,]", "[,1]", "[1 2]", "[1", "{\"a\" 1}", "{a:1}", "{\"a\":1,}", "{\"a\"}", "{1:2}",
              "{\"a\":1}x", "{\"a\":1} {}", "1 2", "[1]]", "nullx", "\x0b" "1", "\xc2\xa0" "1", "/*c*/1"})
            QTest::addRow("%s", *text ? text : "(empty)") << QString::fromUtf8(text);

        // Control characters inside strings must be escaped.
        for (const char16_t c : {u'\0', u'\t', u'\n', u'\r', u'\x01', u'\x1f'})
            QTest::addRow("raw control U+%04X", unsigned(c)) << (QStringLiteral("\"a") + QChar(c) + u'"');
    }

    void refusesTexts()
    {
        QFETCH(QString, text);
        // Refusal is an empty optional: no exception and no partly read value.
        QVERIFY(!readJson(text));
    }

    // Hostile nesting is refused instead of exhausting the stack; what the service sends passes.
    void deepNesting()
    {
        // Together with the hostile cases this only brackets the depth limit: 200 levels must pass
        // and 200000 must not, and any limit in between satisfies the test.
        QVERIFY(readJson(QString(200, u'[') + QString(200, u']')));
        // Objects are checked as well as arrays, since a limit that counted only one kind of
        // container would leave the other unbounded.
        QVERIFY(readJson(QStringLiteral("{\"a\":").repeated(200) + u'1' + QString(200, u'}')));

        constexpr int hostile = 200000;
        QVERIFY(!readJson(QString(hostile, u'[') + QString(hostile, u']')));
        QVERIFY(!readJson(QStringLiteral("{\"a\":").repeated(hostile) + u'1' + QString(hostile, u'}')));
        // With no closing bracket the text is invalid anyway; what matters is that the reader
        // comes back with a refusal instead of descending 200000 levels.
        QVERIFY(!readJson(QString(hostile, u'[')));
    }

    // The app runs in the user's locale; an Italian one writes 12,5, and JSON still means 12.5.
    void numbersDoNotFollowTheLocale()
    {
        // A null argument only asks for the current locale. The name is copied because the next
        // setlocale() call may overwrite the storage it points to.
        const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
        // The locale belongs to the whole process, and a failed check returns early, so only a
        // guard makes sure the tests that follow run in the old one.
        const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, before.constData()); });
        // scripts/bootstrap provides this locale (and fails without it), so its absence is a
        // broken machine, not a reason to let the check pass unseen.
        QVERIFY2(std::setlocale(LC_NUMERIC, "it_IT.UTF-8"), "the it_IT.UTF-8 locale is missing: run scripts/bootstrap");
        // Proves that the comma is really in force; with a point the checks below would pass
        // without showing anything.
        QCOMPARE(QByteArrayView(std::localeconv()->decimal_point), QByteArrayView(","));

        QCOMPARE(shape(*readJson(u"12.5")), QStringLiteral("double 12.5"));
        QCOMPARE(shape(*readJson(u"-1.25e3")), QStringLiteral("double -1250"));
        // Digits too many for an integer also end up as a double, so this road is checked under
        // the comma as well.
        QCOMPARE(shape(*readJson(u"9223372036854775808")), QStringLiteral("double 9.2233720368547758e+18"));
        // The writer has the same duty: formatting by the locale would give 0,5, which is not a
        // JSON number.
        QCOMPARE(writeJson(QCborValue(0.5)), QByteArray("0.5"));
    }

    void writesCompactly_data()
    {
        QTest::addColumn<QCborValue>("value");
        QTest::addColumn<QByteArray>("expected");

        // z, a, m is neither sorted nor reverse sorted, so a writer that orders keys shows up.
        QCborMap ordered;
        ordered.insert(QStringLiteral("z"), 1);
        ordered.insert(QStringLiteral("a"), 2);
        ordered.insert(QStringLiteral("m"), 3);
        QTest::newRow("keys in insertion order") << QCborValue(ordered) << QByteArray(R"({"z":1,"a":2,"m":3})");

        QCborMap nested;
        nested.insert(QStringLiteral("a"), QCborArray{1, true, false, nullptr, QStringLiteral("x")});
        nested.insert(QStringLiteral("b"), QCborMap());
        nested.insert(QStringLiteral("c"), QCborArray());
        QTest::newRow("nested, no spaces") << QCborValue(nested)
                                           << QByteArray(R"({"a":[1,true,false,null,"x"],"b":{},"c":[]})");

        QTest::newRow("escapes") << QCborValue(QStringLiteral("q\"b\\s/\b\f\n\r\t") + QChar(0x01) + QChar(0x1f))
                                 << QByteArray("\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\"");
        QTest::newRow("non-ASCII as UTF-8") << QCborValue(QStringLiteral("Zoë € 😀 \u2028"))
                                            << QByteArray("\"Zoë € 😀 \u2028\"");
        // Keys go through the same escaping as string values; otherwise the quote would end the
        // key early.
        QTest::newRow("escaped key") << QCborValue(QCborMap{{QStringLiteral("k\"é"), 1}})
                                     << QByteArray("{\"k\\\"é\":1}");
        // Its positive counterpart does not fit in a qint64, so a writer that prints a minus and
        // then the negated value would overflow.
        QTest::newRow("int64 min") << QCborValue(std::numeric_limits<qint64>::min())
                                   << QByteArray("-9223372036854775808");
        QTest::newRow("double") << QCborValue(12.5) << QByteArray("12.5");
        // The shortest digits that read back as the same double; 17 digits would give
        // 0.10000000000000001.
        QTest::newRow("shortest double") << QCborValue(0.1) << QByteArray("0.1");
        // The .0 carries the type: without it the reader would give back the integer 12.
        QTest::newRow("integral double stays a double") << QCborValue(12.0) << QByteArray("12.0");
        // No .0 is needed here, because the exponent already makes the reader choose a double.
        QTest::newRow("large double") << QCborValue(1e21) << QByteArray("1e+21");
        // JSON has no spelling for NaN or the infinities, so they become null, as does an
        // undefined value. These are the values that do not survive a round trip.
        QTest::newRow("NaN") << QCborValue(std::nan("")) << QByteArray("null");
        QTest::newRow("infinity") << QCborValue(std::numeric_limits<double>::infinity()) << QByteArray("null");
        QTest::newRow("undefined") << QCborValue() << QByteArray("null");
    }

    void writesCompactly()
    {
        QFETCH(QCborValue, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(writeJson(value), expected);
    }

    // What the client writes, its own reader (and so the service) reads back unchanged,
    // integers and doubles included.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("numbers") << R"([0,-7,12,12.0,1e2,-3.0,0.1,2.5e-8,9223372036854775807,1e300])";
        // Includes an escaped U+0000, which would cut the string short wherever it is handled as
        // zero-terminated text.
        QTest::newRow("strings") << "[\"\", \"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0000\\u001f\", \"Zoë 😀\", \"\\ud83d\\ude00\"]";
        QTest::newRow("record") << R"({"id":12,"user":{"name":"Zoë","online":1,"score":1.0},"peers":[],"x":null})";
    }

    void roundTrip()
    {
        QFETCH(QString, text);
        const std::optional<QCborValue> first = readJson(text);
        QVERIFY(first);
        const QByteArray written = writeJson(*first);
        const std::optional<QCborValue> again = readJson(QString::fromUtf8(written));
        // On failure the message shows the written bytes, which are what the reader refused.
        QVERIFY2(again, written.constData());
        // Shapes are compared and not texts, since the source may be spelled differently: it has
        // \/ and spaces after commas, while the writer gives a plain slash and no spaces.
        QCOMPARE(shape(*again), shape(*first));
        // Writing is stable: a second pass through reader and writer changes no byte.
        QCOMPARE(writeJson(*again), written);
    }

    void ids_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("integer") << QByteArray(R"({"id":12})") << "id" << "12";
        QTest::newRow("negative") << QByteArray(R"({"id":-3})") << "id" << "-3";
        // This is 2^53 + 1, which a double cannot hold: a detour through one would give
        // 9007199254740992, the id of another record.
        QTest::newRow("beyond double precision") << QByteArray(R"({"user_id":9007199254740993})") << "user_id"
                                                 << "9007199254740993";
        // An id must be an integer by type, so 12.0 and 1e1 are refused although they are whole.
        // The key is matched by case, and a record that is not an object throws like a missing
        // key.
        for (const char *bad : {R"({"id":12.0})", R"({"id":5.0})", R"({"id":1e1})", R"({"id":"12"})", R"({})",
                                R"({"id":null})", R"({"id":true})", R"({"ID":12})", "[12]", "12"})
            QTest::newRow(bad) << QByteArray(bad) << "id" << "RecordError";
    }

    void ids()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The same table serves id() and resultInteger(), so both have to accept and refuse the
        // same records.
        QCOMPARE(resultOf([&] { return records::id(parsed(record), key); }), expected);
        QCOMPARE(resultOf([&] { return records::resultInteger(parsed(record), key); }), expected);
    }

    // What a view may hand back as an id: QML has only doubles, so 5 and 5.0 are one number,
    // and past 2^53 a number no longer names one integer.
    void idsFromViews_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected"); // the id, or "none"
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // 2^53 is 9007199254740992, and the bound is inclusive on both sides.
        const qint64 limit = qint64(1) << 53;
        QTest::newRow("int") << QVariant(5) << "5";
        QTest::newRow("whole double") << QVariant(5.0) << "5";
        QTest::newRow("negative") << QVariant(-7.0) << "-7";
        QTest::newRow("zero") << QVariant(0.0) << "0";
        QTest::newRow("qint64") << QVariant(qint64(12)) << "12";
        QTest::newRow("2^53 as double") << QVariant(double(limit)) << QString::number(limit);
        QTest::newRow("-2^53 as double") << QVariant(-double(limit)) << QString::number(-limit);
        QTest::newRow("2^53 as qint64") << QVariant(limit) << QString::number(limit);
        // Doubled and not just incremented: as a double, 2^53 + 1 rounds back to 2^53 and would be
        // accepted.
        QTest::newRow("past 2^53 as double") << QVariant(double(limit) * 2) << "none";
        // A qint64 holds 2^53 + 1 exactly, so this is the row that pins the bound to the very next
        // integer.
        QTest::newRow("past 2^53 as qint64") << QVariant(limit + 1) << "none";
        // The range has to be checked before converting, since casting a double that does not fit
        // in a qint64 is undefined behaviour.
        QTest::newRow("past qint64") << QVariant(1e300) << "none";
        // NaN compares false with every bound, so a test for too small or too large alone would
        // let it through.
        QTest::newRow("NaN") << QVariant(nan) << "none";
        QTest::newRow("+inf") << QVariant(inf) << "none";
        QTest::newRow("-inf") << QVariant(-inf) << "none";
        QTest::newRow("fraction") << QVariant(5.5) << "none";
        // QVariant would gladly convert "12" to 12 and true to 1, so the type held must be checked
        // before asking for a number.
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << "none";
        QTest::newRow("true") << QVariant(true) << "none";
        // A variant holding a null pointer is valid and has a type, unlike the empty QVariant() of
        // the next row; both must give no id.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "none";
        QTest::newRow("undefined") << QVariant() << "none";
    }

    void idsFromViews()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        const std::optional<qint64> id = records::idFromView(value);
        QCOMPARE(id ? QString::number(*id) : QStringLiteral("none"), expected);
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("expected");

        QTest::newRow("string") << QByteArray("{\"name\":\"Zoë \\\"Z\\\"\"}") << "Zoë \"Z\"";
        // The fallback stands in for an absent or unusable value, and an empty string is neither.
        QTest::newRow("empty string is no fallback") << QByteArray(R"({"name":""})") << "";
        // The leading zeros survive only if the string is not turned into a number on the way.
        QTest::newRow("string of digits") << QByteArray(R"({"name":"007"})") << "007";
        QTest::newRow("integer") << QByteArray(R"({"name":42})") << "42";
        QTest::newRow("negative integer") << QByteArray(R"({"name":-7})") << "-7";
        QTest::newRow("big integer exact") << QByteArray(R"({"name":9007199254740993})") << "9007199254740993";
        QTest::newRow("double") << QByteArray(R"({"name":2.5})") << "2.5";
        // Unlike writeJson(), which gives 12.0, the text for display drops the .0.
        QTest::newRow("integral double") << QByteArray(R"({"name":12.0})") << "12";
        QTest::newRow("true") << QByteArray(R"({"name":true})") << "true";
        QTest::newRow("false") << QByteArray(R"({"name":false})") << "false";
        QTest::newRow("missing") << QByteArray(R"({"other":"x"})") << "<fallback>";
        QTest::newRow("null") << QByteArray(R"({"name":null})") << "<fallback>";
        // A nested object or array has no text of its own, so it counts as missing instead of
        // being shown as JSON.
        QTest::newRow("object") << QByteArray(R"({"name":{"first":"Zoë"}})") << "<fallback>";
        QTest::newRow("array") << QByteArray(R"({"name":["Zoë"]})") << "<fallback>";
        QTest::newRow("record not an object") << QByteArray(R"(["Zoë"])") << "<fallback>";
    }

    void texts()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, expected);
        // No fixture contains "<fallback>", so seeing it means that the record's own value was not
        // used.
        QCOMPARE(records::text(parsed(record), u"name", QStringLiteral("<fallback>")), expected);
    }

    // online and is_everyone want the number 1; is_group takes true as well.
    void flags_data()
    {
        QTest::addColumn<QByteArray>("value"); // empty: the key is missing
        QTest::addColumn<bool>("one");
        QTest::addColumn<bool>("oneOrTrue");

        QTest::newRow("1") << QByteArray("1") << true << true;
        // Here the value counts and not the type: 1.0 and 1e0 are the number 1, whereas
        // records::id() refuses whole doubles.
        QTest::newRow("1.0") << QByteArray("1.0") << true << true;
        QTest::newRow("1e0") << QByteArray("1e0") << true << true;
        // The one row where the two readings differ.
        QTest::newRow("true") << QByteArray("true") << false << true;
        QTest::newRow("\"1\"") << QByteArray("\"1\"") << false << false;
        QTest::newRow("\"true\"") << QByteArray("\"true\"") << false << false;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("2") << QByteArray("2") << false << false;
        QTest::newRow("-1") << QByteArray("-1") << false << false;
        QTest::newRow("1.5") << QByteArray("1.5") << false << false;
        QTest::newRow("false") << QByteArray("false") << false << false;
        QTest::newRow("null") << QByteArray("null") << false << false;
        QTest::newRow("[1]") << QByteArray("[1]") << false << false;
        QTest::newRow("missing") << QByteArray() << false << false;
    }

    void flags()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, one);
        QFETCH(bool, oneOrTrue);
        // An empty value column builds a record without the key, a different case from null. The
        // joined text is a temporary that lives until the end of the full expression, long enough
        // for parsed() to read it.
        const QCborValue record = parsed(value.isEmpty() ? "{}" : QByteArray("{\"flag\":" + value + '}').constData());
        QCOMPARE(records::isOne(record, u"flag"), one);
        QCOMPARE(records::isOneOrTrue(record, u"flag"), oneOrTrue);
    }

    // A list inside a record is forgiving; a list an endpoint returns is not.
    void lists_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("inRecord");
        QTest::addColumn<QString>("returned");

        QTest::newRow("missing") << QByteArray("{}") << "[]" << "[]";
        QTest::newRow("null") << QByteArray(R"({"items":null})") << "[]" << "[]";
        QTest::newRow("empty") << QByteArray(R"({"items":[]})") << "[]" << "[]";
        QTest::newRow("array") << QByteArray(R"({"items":[{"id":1},2,"x"]})") << R"([{"id":1},2,"x"])"
                               << R"([{"id":1},2,"x"])";
        // An object with numbered keys is not taken for an array, even though its values look like
        // items.
        QTest::newRow("object") << QByteArray(R"({"items":{"0":{"id":1}}})") << "[]" << "RecordError";
        QTest::newRow("string") << QByteArray(R"({"items":"[]"})") << "[]" << "RecordError";
        QTest::newRow("number") << QByteArray(R"({"items":0})") << "[]" << "RecordError";
        QTest::newRow("false") << QByteArray(R"({"items":false})") << "[]" << "RecordError";
    }

    void lists()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, inRecord);
        QFETCH(QString, returned);
        const QCborValue value = parsed(record);
        // Turning the array into JSON makes both calls comparable with a string column and gives
        // resultOf() something a QVariant can show as text.
        const auto asText = [](const QCborArray &array) { return QString::fromUtf8(writeJson(QCborValue(array))); };
        // Called without resultOf(): this reading must not throw, and a RecordError here would
        // fail the test.
        QCOMPARE(asText(records::list(value, u"items")), inRecord);
        QCOMPARE(resultOf([&] { return asText(records::resultList(value, u"items")); }), returned);
    }
    // A server's channel list, both layouts: which channels stand without a heading, what an
    // empty category shows, what is left out. Rows read "#id name", "[heading]" or "-".
    void channelRows_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("rows");

        // Channel 4 names a category that does not exist, 7 gives its category as a string, and 8
        // and 9 have ids that are not integers. None of the four appears in either layout.
        const QByteArray mixed = R"({"channels": [
            {"id": 1, "name": "annunci", "category_id": 10},
            {"id": 2, "name": "libero", "category_id": null},
            {"id": 3, "name": "zero", "category_id": 0},
            {"id": 4, "name": "orfano", "category_id": 99},
            {"id": 5, "name": "generale", "category_id": 10},
            {"id": 6, "name": "senza"},
            {"id": 7, "name": "stringa", "category_id": "10"},
            {"id": "8", "name": "id testuale"},
            {"id": 9.0, "name": "id decimale"}],
          "categories": [{"id": 10, "name": "Testo"}, {"id": 11, "name": "Vuota"}]})";
        // A missing category_id, as in channel 6, counts like null. Channels keep their order from
        // the document within each group, so 1 comes before 5.
        QTest::newRow("phone: null and 0 first, dash for an empty category")
            << mixed << true
            << QStringList{"#2 libero", "#3 zero", "#6 senza", "[Testo]", "#1 annunci", "#5 generale", "[Vuota]", "-"};
        QTest::newRow("desk: only null first, 0 unlisted, empty category alone")
            << mixed << false
            << QStringList{"#2 libero", "#6 senza", "[Testo]", "#1 annunci", "#5 generale", "[Vuota]"};
        // 0 is an ordinary category id: channel 3, unlisted in the row above, gets its place once
        // a category with that id exists.
        QTest::newRow("a category 0 of the desk takes the zero channels")
            << QByteArray(R"({"channels": [{"id": 3, "name": "zero", "category_id": 0}],
                             "categories": [{"id": 0, "name": "Zero"}]})")
            << false << QStringList{"[Zero]", "#3 zero"};
        QTest::newRow("nothing at all") << QByteArray("{}") << true << QStringList{};
        QTest::newRow("lists of the wrong type count as empty")
            << QByteArray(R"({"channels": 3, "categories": "x"})") << false << QStringList{};
        // "#1 " keeps the space of the row format before an empty name, and "[]" is a heading with
        // an empty name, not an empty list.
        QTest::newRow("missing names and topics are empty")
            << QByteArray(R"({"channels": [{"id": 1}], "categories": [{"id": 2}]})") << true
            << QStringList{"#1 ", "[]", "-"};
    }

    void channelRows()
    {
        QFETCH(QByteArray, detail);
        QFETCH(bool, phone);
        QFETCH(QStringList, rows);

        // The local hides the helper of the same name. Reading with QVERIFY fails only this row,
        // where the helper would end the whole run.
        const std::optional<QCborValue> parsed = readJson(QString::fromUtf8(detail));
        QVERIFY(parsed);
        QStringList shown;
        QSet<QString> keys;
        // The leading :: is needed because inside the class the plain name means this test slot.
        for (const QCborValue &row : ::channelRows(*parsed, phone ? phoneChannelRules : deskChannelRules)) {
            const QString kind = records::text(row, u"kind");
            // A kind that is not channel, heading or dash is shown under its own name, so an
            // unexpected row makes the comparison below fail visibly.
            if (kind == u"channel")
                shown << u'#' + QString::number(records::id(row)) + u' ' + records::text(row, u"name");
            else if (kind == u"heading")
                shown << u'[' + records::text(row, u"name") + u']';
            else
                shown << (kind == u"dash" ? QStringLiteral("-") : kind);
            // The set drops duplicates, so two rows with the same key leave it smaller than the
            // list of rows.
            keys.insert(records::text(row, u"key"));
        }
        QCOMPARE(shown, rows);
        QCOMPARE(keys.size(), rows.size()); // every row has its own key
    }

    // Keys survive a reload, so the list updates in place; a repeated id still gets its own.
    void channelRowKeys()
    {
        // Two channels and two categories with equal ids: each channel matches both headings, so
        // four channel rows and two headings need six different keys.
        const std::optional<QCborValue> detail = readJson(QStringLiteral(
            R"({"channels": [{"id": 4, "category_id": 1}, {"id": 4, "category_id": 1}],
                "categories": [{"id": 1}, {"id": 1}]})"));
        QVERIFY(detail);
        QStringList keys;
        for (const QCborValue &row : ::channelRows(*detail, phoneChannelRules))
            keys << records::text(row, u"key");
        // The first use of an id has the bare key and repeats add a running number: c4 and c4:1
        // under the first heading, then h1:1 with c4:2 and c4:3 under the second. The parentheses
        // keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(keys, (QStringList{"h1", "c4", "c4:1", "h1:1", "c4:2", "c4:3"}));
    }
};

// No application object is created, as nothing here needs an event loop or a window. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestJsonAndRecords)
#include "test_json_and_records.moc"
