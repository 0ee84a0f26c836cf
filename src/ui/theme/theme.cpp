/*
 * Derives the complete scheme from the fixed seed during construction.
 */
#include "ui/theme/theme.h"

Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_scheme(murvo::color::darkTonalSpot(seed))
{
}
