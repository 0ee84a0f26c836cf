#pragma once

#include "foundation/app_settings.h"

// Puts every client setting back as it was when it goes out of scope, so that what one test
// changes (the host, a shortened time limit) never decides how the next one runs.
class SettingsScope
{
public:
    SettingsScope() : m_saved(AppSettings::instance()) {}
    ~SettingsScope() { AppSettings::instance() = m_saved; }
    SettingsScope(const SettingsScope &) = delete;
    SettingsScope &operator=(const SettingsScope &) = delete;

private:
    AppSettings m_saved;
};
