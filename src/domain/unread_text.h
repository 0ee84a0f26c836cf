#pragma once

#include <QString>

// How unread counts read wherever they show: the badges of the thread rows and of the Messaggi
// destination, what a screen reader says of them, the window title and the tray's tooltip.
namespace unread_text {

// A full page of newer messages counts as this many, and a thread's badge stops there.
constexpr int pageCount = 50;

// A thread row's badge: empty for none, "1" … "49", then "50+".
QString threadBadge(int count);
// The Messaggi destination's badge, the number of unread threads: empty for none, up to "999+".
QString threadsBadge(int threads);
// What follows a row's or a destination's name for a screen reader: empty for none,
// "1 non letto", "3 non letti", "50+ non letti".
QString countName(const QString &badge, int count);
// The sum of the threads' counts as the window title and the tray show it: up to "99+".
QString total(int messages);
// "Murvo", or "(3) Murvo", "(99+) Murvo".
QString windowTitle(int messages);
// "Murvo", or "Murvo — 1 messaggio non letto", "Murvo — 3 messaggi non letti".
QString trayToolTip(int messages);

} // namespace unread_text
