#pragma once

#include <QStringList>
#include <chrono>
#include <optional>

#include "foundation/app_settings.h"

// Reads --host/--ca-file/--no-notifications/--watch-interval/--no-tray/--no-spellcheck (or
// MURVO_HOST, MURVO_CA_FILE, MURVO_NOTIFICATIONS, MURVO_WATCH_INTERVAL, MURVO_TRAY,
// MURVO_SPELLCHECK) into the settings; the command line wins over the environment. --help and
// --version print and ask the caller to exit, before any window system is touched, and so does a
// watch interval that is not a number of seconds (exit code 2).
struct CommandLineOutcome
{
    std::optional<int> exitCode; // set when the program should stop right away
};

CommandLineOutcome parseCommandLine(const QStringList &arguments, AppSettings &settings);

// "15", "0", "2.5" seconds; none for anything else, a negative number or more than a day.
std::optional<std::chrono::milliseconds> watchIntervalOf(const QString &seconds);
