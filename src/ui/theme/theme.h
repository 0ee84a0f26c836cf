/*
 * Exposes the colour scheme to QML as a singleton. One macro line per role makes a property and a
 * getter that reads the field of the same name in the stored Scheme, so a role missing there fails
 * to compile. The properties are CONSTANT and have no change signal, so the scheme must not change
 * after construction: bindings would keep the old colours.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "ui/theme/color/scheme.h"

// The dark colour scheme of the whole app, computed once at start-up from the seed colour.
// Views read roles by name: Theme.primary, Theme.surfaceContainerHigh, ...
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

#define MURVO_THEME_ROLE(role) \
    Q_PROPERTY(QColor role READ role CONSTANT) \
public: \
    QColor role() const { return QColor::fromRgba(m_scheme.role); } \
private:

    MURVO_THEME_ROLE(primary)
    MURVO_THEME_ROLE(onPrimary)
    MURVO_THEME_ROLE(primaryContainer)
    MURVO_THEME_ROLE(onPrimaryContainer)
    MURVO_THEME_ROLE(secondary)
    MURVO_THEME_ROLE(onSecondary)
    MURVO_THEME_ROLE(secondaryContainer)
    MURVO_THEME_ROLE(onSecondaryContainer)
    MURVO_THEME_ROLE(tertiary)
    MURVO_THEME_ROLE(onTertiary)
    MURVO_THEME_ROLE(tertiaryContainer)
    MURVO_THEME_ROLE(onTertiaryContainer)
    MURVO_THEME_ROLE(error)
    MURVO_THEME_ROLE(onError)
    MURVO_THEME_ROLE(errorContainer)
    MURVO_THEME_ROLE(onErrorContainer)
    MURVO_THEME_ROLE(surface)
    MURVO_THEME_ROLE(onSurface)
    MURVO_THEME_ROLE(surfaceVariant)
    MURVO_THEME_ROLE(onSurfaceVariant)
    MURVO_THEME_ROLE(outline)
    MURVO_THEME_ROLE(outlineVariant)
    MURVO_THEME_ROLE(inverseSurface)
    MURVO_THEME_ROLE(inverseOnSurface)
    MURVO_THEME_ROLE(inversePrimary)
    MURVO_THEME_ROLE(surfaceDim)
    MURVO_THEME_ROLE(surfaceBright)
    MURVO_THEME_ROLE(surfaceContainerLowest)
    MURVO_THEME_ROLE(surfaceContainerLow)
    MURVO_THEME_ROLE(surfaceContainer)
    MURVO_THEME_ROLE(surfaceContainerHigh)
    MURVO_THEME_ROLE(surfaceContainerHighest)
#undef MURVO_THEME_ROLE

public:
    // Only the hue reaches the scheme; a lighter or greyer seed of equal hue gives the same
    // colours.
    static constexpr quint32 seed = 0xFF5B8CFF;

    // The default argument lets the QML engine construct the singleton itself.
    explicit Theme(QObject *parent = nullptr);

private:
    murvo::color::Scheme m_scheme;
};
