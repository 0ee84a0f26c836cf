#include "domain/thread_label.h"

#include <QCborArray>

#include "domain/avatar.h"
#include "records/records.h"

QString threadLabel(const QCborValue &thread)
{
    if (records::isOneOrTrue(thread, u"is_group")) {
        const QString name = records::text(thread, u"name");
        return name.isEmpty() ? QStringLiteral("Gruppo") : name;
    }
    const QCborArray peers = records::list(thread, u"peers");
    if (!peers.isEmpty())
        return QLatin1Char('@') + records::text(peers.at(0), u"username");
    return QStringLiteral("Chat");
}

QString labelAvatarLetter(const QString &label)
{
    QString rest = label;
    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    if (at >= 0)
        rest.remove(at, 1);
    return Avatar::letter(rest);
}

QString threadAvatarLetter(const QCborValue &thread)
{
    return labelAvatarLetter(threadLabel(thread));
}
