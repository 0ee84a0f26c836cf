#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A font file in the app's resources and the family it has to register as.
struct BundledFont
{
    QString resource;
    QString family;
};

// Registers each font and says what went wrong, one line per font that is missing from the
// resources, is not a font, or registers as another family; empty when all are in place.
QStringList registerFonts(const QList<BundledFont> &fonts);

// Registers the bundled fonts (text in three weights, icons, colour emoji, our own symbols),
// makes the text family the application's font, and has every font of that family fall back
// to the emoji and then the symbols, so every platform draws the same. Runs once per process;
// returns the problems of that run (see registerFonts). A build without its fonts is broken.
QStringList installAppFonts();
