/*
 * Turns a QCborValue tree into compact JSON by walking it depth first. writeValue() picks the form
 * by type and calls itself for map values and array items, while strings and map keys go through
 * writeString(). Everything is appended to one QString, which writeJson() converts to UTF-8 once
 * at the end.
 */
#include "records/json_writer.h"

#include <QCborArray>
#include <QCborMap>
#include <cmath>

namespace {

void writeString(QString &out, const QString &s)
{
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const char16_t c = ch.unicode();
        if (ch.isSurrogate()) {
            // A pair is one character and goes out as UTF-8. A lone half (the reader keeps
            // "\ud800" as it is) has no UTF-8 form and would turn into '?': it is escaped.
            if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                out += ch;
                // The index moves past the low half as well; otherwise the next turn would take it
                // for a lone half and escape it.
                out += s[++i];
            } else {
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            }
            continue;
        }
        switch (c) {
        case u'"': out += u"\\\""; break;
        case u'\\': out += u"\\\\"; break;
        case u'\b': out += u"\\b"; break;
        case u'\f': out += u"\\f"; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'\t': out += u"\\t"; break;
        default:
            if (c < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += u'"';
}

void writeValue(QString &out, const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::Map: {
        out += u'{';
        bool first = true;
        const QCborMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!first)
                out += u',';
            first = false;
            writeString(out, it.key().toString());
            out += u':';
            writeValue(out, it.value());
        }
        out += u'}';
        break;
    }
    case QCborValue::Array: {
        out += u'[';
        bool first = true;
        for (const QCborValue &item : value.toArray()) {
            if (!first)
                out += u',';
            first = false;
            writeValue(out, item);
        }
        out += u']';
        break;
    }
    case QCborValue::String:
        writeString(out, value.toString());
        break;
    case QCborValue::Integer:
        // Printed from the 64-bit integer itself, not by way of a double, so an id past 2^53 keeps
        // its last digits.
        out += QString::number(value.toInteger());
        break;
    case QCborValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d)) {
            // The shortest digits that read back as the same double: 0.1 stays 0.1, and 1e20
            // becomes 1e+20, whose exponent already marks it as a double.
            QString number = QString::number(d, 'g', QLocale::FloatingPointShortest);
            // Written as "12", a double would be read back as the integer 12.
            if (!number.contains(u'.') && !number.contains(u'e'))
                number += u".0";
            out += number;
        } else
            out += u"null"; // JSON has no infinities
        break;
    }
    case QCborValue::True:
        out += u"true";
        break;
    case QCborValue::False:
        out += u"false";
        break;
    default:
        // Null and undefined end here, as does a type without a case above, such as a byte array.
        out += u"null";
    }
}

} // namespace

QByteArray writeJson(const QCborValue &value)
{
    QString out;
    writeValue(out, value);
    return out.toUtf8();
}
