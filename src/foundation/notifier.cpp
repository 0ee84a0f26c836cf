#include "foundation/notifier.h"

#include <QRegularExpression>

namespace {

// A notification shows a line or two; a long first line is cut well before that matters.
constexpr qsizetype firstLineLimit = 200;

} // namespace

QString Notifier::title(const Arrival &arrival)
{
    QString title = arrival.author.isEmpty() ? QStringLiteral("Nuovo messaggio") : QStringLiteral("@") + arrival.author;
    if (arrival.mention && !arrival.author.isEmpty())
        title += QStringLiteral(" ti ha menzionato");
    else if (arrival.more > 0)
        title += QStringLiteral(" e altri %1").arg(arrival.more);
    if (!arrival.place.isEmpty())
        title += QStringLiteral(" \u00b7 ") + arrival.place;
    return title;
}

QString Notifier::firstLine(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
    QString line;
    for (const QString &candidate : text.split(lineBreaks)) {
        line = candidate.trimmed();
        if (!line.isEmpty())
            break;
    }
    if (line.size() <= firstLineLimit)
        return line;
    qsizetype cut = firstLineLimit - 1;
    if (line.at(cut - 1).isHighSurrogate())
        --cut; // never half of a character
    return line.left(cut) + QStringLiteral("\u2026");
}
