#pragma once

#include <QStringList>

// Keeps the system's own copies of these font families out of the fonts the app sees, so that
// text is drawn with the copies the app brings. Where the system has one too (a packaged
// Roboto, or the icon font as compressed web fonts), the font database would otherwise open
// the system's file first: another version than the one the app was made with, and a web
// font has to be decompressed at every start. Takes effect only before the first font is
// looked up; does nothing where fonts are not found through fontconfig.
void hideSystemCopiesOf(const QStringList &families);
