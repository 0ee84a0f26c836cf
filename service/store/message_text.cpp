#include "store/message_text.h"

#include <QDateTime>

#include <chrono>

#include "store/typed_text.h"

namespace MessageText {

QString accepted(const QString &body)
{
    return typedText(body, maxCharacters, QStringLiteral("Il messaggio è vuoto."),
                     QStringLiteral("Il messaggio supera i %1 caratteri."));
}

QString timestamp(qint64 secondsSinceEpoch)
{
    // Written by hand: QDateTime's way goes through its time-zone code and a printf-style
    // formatter, a microsecond each, and every page of 50 messages writes 50 of them on the
    // service's one storage thread.
    // Years of other than four digits (before 0001-01-01, from 10000-01-01) are left to it.
    constexpr qint64 firstSecond = -62'135'596'800;
    constexpr qint64 pastLastSecond = 253'402'300'800;
    if (secondsSinceEpoch < firstSecond || secondsSinceEpoch >= pastLastSecond)
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(Qt::ISODate);
    using namespace std::chrono;
    const sys_seconds at{seconds{secondsSinceEpoch}};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    const int year = int(date.year());
    char text[] = "0000-00-00T00:00:00Z";
    const auto put = [&text](int from, int value, int digits) {
        for (int i = from + digits - 1; i >= from; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, year, 4);
    put(5, int(unsigned(date.month())), 2);
    put(8, int(unsigned(date.day())), 2);
    put(11, int(time.hours().count()), 2);
    put(14, int(time.minutes().count()), 2);
    put(17, int(time.seconds().count()), 2);
    return QString::fromLatin1(text, qsizetype(sizeof text) - 1);
}

} // namespace MessageText
