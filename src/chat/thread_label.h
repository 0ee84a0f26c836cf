#pragma once

#include <QCborValue>
#include <QString>

// How a direct-message thread is named wherever threads are listed: a group by its name
// ("Gruppo" when it has none), a one-to-one thread by "@" and its first peer's username, and
// "Chat" when there is no peer to name it after.
QString threadLabel(const QCborValue &thread);

// The letter in a thread's avatar: the label without its first "@", first UTF-16 code unit,
// upper-cased; "?" when nothing is left.
QString threadAvatarLetter(const QCborValue &thread);
QString labelAvatarLetter(const QString &label);

// The letter in a user's avatar: the first UTF-16 code unit of the name, upper-cased; "?" for
// an empty name.
QString avatarInitial(const QString &name);
