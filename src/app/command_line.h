#pragma once

#include <QStringList>
#include <optional>

#include "foundation/app_settings.h"

// Reads --host/--ca-file/--no-notifications/--no-spellcheck (or MURVO_HOST/MURVO_CA_FILE/
// MURVO_NOTIFICATIONS/MURVO_SPELLCHECK) into the settings. --help and --version
// print and ask the caller to exit, before any window system is touched.
struct CommandLineOutcome
{
    std::optional<int> exitCode; // set when the program should stop right away
};

CommandLineOutcome parseCommandLine(const QStringList &arguments, AppSettings &settings);
