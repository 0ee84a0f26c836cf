#include "domain/unread_text.h"

namespace unread_text {

namespace {

QString capped(int count, int cap)
{
    if (count <= 0)
        return {};
    return count >= cap ? QString::number(cap) + QLatin1Char('+') : QString::number(count);
}

} // namespace

QString threadBadge(int count)
{
    return capped(count, pageCount);
}

QString threadsBadge(int threads)
{
    return threads > 999 ? QStringLiteral("999+") : capped(threads, 1000);
}

QString countName(const QString &badge, int count)
{
    if (count <= 0)
        return {};
    return badge + (count == 1 ? QStringLiteral(" non letto") : QStringLiteral(" non letti"));
}

QString total(int messages)
{
    return messages > 99 ? QStringLiteral("99+") : capped(messages, 100);
}

QString windowTitle(int messages)
{
    const QString murvo = QStringLiteral("Murvo");
    return messages <= 0 ? murvo : QStringLiteral("(%1) ").arg(total(messages)) + murvo;
}

QString trayToolTip(int messages)
{
    const QString murvo = QStringLiteral("Murvo");
    if (messages <= 0)
        return murvo;
    return murvo + QStringLiteral(" \u2014 ") + total(messages)
           + (messages == 1 ? QStringLiteral(" messaggio non letto") : QStringLiteral(" messaggi non letti"));
}

} // namespace unread_text
