/*
 * Holds the one settings object, constructed on the first call.
 */
#include "foundation/app_settings.h"

AppSettings &AppSettings::instance()
{
    static AppSettings settings;
    return settings;
}
