/*
 * Parses JSON text into Qt's CBOR values by recursive descent. One cursor, m_pos, moves forward
 * through the text; parseValue() picks a parser by the next character, and objects and arrays call
 * it again for their contents. Each parser leaves the cursor just past what it read. An empty
 * optional means malformed input and is passed straight up, so no partial result gets out and
 * nothing ever rewinds.
 */
#include "records/json_reader.h"

#include <QCborArray>
#include <QCborMap>
#include <QLocale>
#include <charconv>
#include <string>

namespace {

// Deep enough for any answer of the service, shallow enough that hostile nesting cannot
// exhaust the stack.
constexpr int maxDepth = 256;

class Reader
{
public:
    explicit Reader(QStringView text) : m_text(text) {}

    std::optional<QCborValue> document()
    {
        skipSpace();
        std::optional<QCborValue> value = parseValue(0);
        if (!value)
            return std::nullopt;
        skipSpace();
        // Anything but white space after the value refuses the whole text, so "{} x" fails
        // although "{}" was read.
        if (m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Giving NUL at the end lets the parsers compare the next character without a bounds check, as
    // no grammar character is NUL. Code that must tell the end from a real NUL asks atEnd().
    char16_t peek() const { return atEnd() ? u'\0' : m_text[m_pos].unicode(); }

    void skipSpace()
    {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++m_pos;
        }
    }

    // Matches a prefix only: "truex" passes as true here, and the leftover "x" is refused by
    // whoever reads next.
    bool consumeWord(QStringView word)
    {
        if (m_text.mid(m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    std::optional<QCborValue> parseValue(int depth)
    {
        // The outermost value has depth 0 and each container adds one. So 257 nested arrays pass
        // if the innermost is empty, while any value inside that one would be at depth 257 and
        // fail.
        if (depth > maxDepth || atEnd())
            return std::nullopt;
        switch (peek()) {
        case u'{':
            return parseObject(depth + 1);
        case u'[':
            return parseArray(depth + 1);
        case u'"': {
            std::optional<QString> s = parseString();
            if (!s)
                return std::nullopt;
            return QCborValue(*s);
        }
        case u't':
            if (consumeWord(u"true"))
                return QCborValue(true);
            return std::nullopt;
        case u'f':
            if (consumeWord(u"false"))
                return QCborValue(false);
            return std::nullopt;
        case u'n':
            if (consumeWord(u"null"))
                return QCborValue(nullptr);
            return std::nullopt;
        default:
            return parseNumber();
        }
    }

    // Expects the cursor on the opening brace, which parseValue() has already seen.
    std::optional<QCborValue> parseObject(int depth)
    {
        ++m_pos; // '{'
        QCborMap map;
        skipSpace();
        // The empty object is accepted only here. After a comma the loop insists on a quote, which
        // is what refuses a trailing comma as in {"a":1,}.
        if (peek() == u'}') {
            ++m_pos;
            return QCborValue(map);
        }
        for (;;) {
            skipSpace();
            if (peek() != u'"')
                return std::nullopt;
            std::optional<QString> key = parseString();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (peek() != u':')
                return std::nullopt;
            ++m_pos;
            skipSpace();
            std::optional<QCborValue> value = parseValue(depth);
            if (!value)
                return std::nullopt;
            // A repeated key overwrites the earlier value, so {"a":1,"a":2} gives 2.
            map.insert(*key, *value);
            skipSpace();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() == u'}') {
                ++m_pos;
                return QCborValue(map);
            }
            return std::nullopt;
        }
    }

    std::optional<QCborValue> parseArray(int depth)
    {
        ++m_pos; // '['
        QCborArray array;
        skipSpace();
        if (peek() == u']') {
            ++m_pos;
            return QCborValue(array);
        }
        for (;;) {
            skipSpace();
            // In "[1,]" the bracket after the comma falls through to parseNumber(), which refuses
            // it, so trailing commas fail here too.
            std::optional<QCborValue> value = parseValue(depth);
            if (!value)
                return std::nullopt;
            array.append(*value);
            skipSpace();
            if (peek() == u',') {
                ++m_pos;
                continue;
            }
            if (peek() == u']') {
                ++m_pos;
                return QCborValue(array);
            }
            return std::nullopt;
        }
    }

    static int hexDigit(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    // Copies unescaped stretches whole rather than character by character; runStart marks where
    // the current one began. For ab\ncd it appends "ab", then the line feed, then "cd".
    std::optional<QString> parseString()
    {
        ++m_pos; // opening quote
        QString out;
        qsizetype runStart = m_pos;
        for (;;) {
            if (atEnd())
                return std::nullopt;
            const char16_t c = peek();
            if (c == u'"') {
                out += m_text.mid(runStart, m_pos - runStart);
                ++m_pos;
                return out;
            }
            // Raw control characters, line breaks and tabs included, are refused inside a string;
            // they have to be written as escapes.
            if (c < 0x20)
                return std::nullopt;
            if (c != u'\\') {
                ++m_pos;
                continue;
            }
            out += m_text.mid(runStart, m_pos - runStart);
            ++m_pos; // backslash
            if (atEnd())
                return std::nullopt;
            const char16_t e = peek();
            ++m_pos;
            switch (e) {
            case u'"': out += u'"'; break;
            case u'\\': out += u'\\'; break;
            case u'/': out += u'/'; break;
            case u'b': out += u'\b'; break;
            case u'f': out += u'\f'; break;
            case u'n': out += u'\n'; break;
            case u'r': out += u'\r'; break;
            case u't': out += u'\t'; break;
            case u'u': {
                // All four digits must lie within the text, because the loop below indexes it
                // without checking.
                if (m_pos + 4 > m_text.size())
                    return std::nullopt;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hexDigit(m_text[m_pos + i].unicode());
                    if (d < 0)
                        return std::nullopt;
                    // Each digit shifts the earlier ones up by four bits: 00e9 goes 0, 0, 14, 14 *
                    // 16 + 9 = 233. Four digits give at most 65535, which fits one UTF-16 unit.
                    code = code * 16 + d;
                }
                m_pos += 4;
                // Surrogate halves are kept as written: a pair forms its character in UTF-16
                // by itself, and a lone half is shown as the replacement glyph, not refused.
                out += QChar(char16_t(code));
                break;
            }
            default:
                return std::nullopt;
            }
            // The next stretch starts after the escape, so the escape's own characters are not
            // copied.
            runStart = m_pos;
        }
    }

    // Checks the grammar first and converts afterwards, so forms a converter might accept, such as
    // "+1", ".5" or "1.", never reach it.
    std::optional<QCborValue> parseNumber()
    {
        const qsizetype start = m_pos;
        bool integral = true;
        if (peek() == u'-')
            ++m_pos;
        // A leading zero stands alone: "01" reads as 0 and leaves the "1", which the caller then
        // refuses.
        if (peek() == u'0') {
            ++m_pos;
        } else if (peek() >= u'1' && peek() <= u'9') {
            while (peek() >= u'0' && peek() <= u'9')
                ++m_pos;
        } else {
            return std::nullopt;
        }
        if (peek() == u'.') {
            // A fraction or exponent makes the value a double even when it is whole: "1.0" and
            // "1e3" do not become integers.
            integral = false;
            ++m_pos;
            if (!(peek() >= u'0' && peek() <= u'9'))
                return std::nullopt;
            while (peek() >= u'0' && peek() <= u'9')
                ++m_pos;
        }
        if (peek() == u'e' || peek() == u'E') {
            integral = false;
            ++m_pos;
            if (peek() == u'+' || peek() == u'-')
                ++m_pos;
            if (!(peek() >= u'0' && peek() <= u'9'))
                return std::nullopt;
            while (peek() >= u'0' && peek() <= u'9')
                ++m_pos;
        }
        if (integral) {
            // The grammar above admits only ASCII, so the Latin-1 form is exact.
            const std::string digits = m_text.mid(start, m_pos - start).toLatin1().toStdString();
            qint64 n = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            // 9223372036854775807 still fits and stays an integer; one more is out of range and
            // falls through to the double below.
            if (ec == std::errc() && end == digits.data() + digits.size())
                return QCborValue(n);
            // Too large for 64 bits: still a number, but no longer an exact integer.
        }
        // Not strtod: the application object puts the user's locale in force for the C
        // library, and under an Italian one strtod reads "1.5" as 1. Like strtod, a number too
        // large for a double reads as an infinity.
        const double d = QLocale::c().toDouble(m_text.mid(start, m_pos - start));
        return QCborValue(d);
    }

    // A view, not a copy: the text has to stay alive while the reader runs. Strings in the result
    // are copied out of it.
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<QCborValue> readJson(QStringView text)
{
    return Reader(text).document();
}
