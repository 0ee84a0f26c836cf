#pragma once

#include <QCborValue>
#include <QString>

// How a direct-message thread is named wherever threads are listed: a group by its name
// ("Gruppo" when it has none), a one-to-one thread by "@" and its first peer's username, and
// "Chat" when there is no peer to name it after.
QString threadLabel(const QCborValue &thread);

// The letter in a thread's avatar: Avatar::letter of the label without its first "@".
QString threadAvatarLetter(const QCborValue &thread);
QString labelAvatarLetter(const QString &label);
