#pragma once

#include <QCborMap>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>

// The signed-in user's bearer token, kept between runs in <base>/Murvo/session.json. Every
// operation reads or writes the file afresh, off the UI thread; nothing is cached.
//
// base: APPDATA, else USERPROFILE; elsewhere than Windows, when neither is set, the per-user
// configuration folder (XDG_CONFIG_HOME, else ~/.config), and the working directory only when
// even that is unknown. The file is its owner's alone and is replaced atomically.
class SessionStore
{
public:
    // The stored token; nothing when no token (or a null one) is stored. A token that is not a
    // text throws SessionTypeError.
    static QCoro::Task<std::optional<QString>> read();
    static QCoro::Task<void> save(QString token);   // throws SessionWriteError
    static QCoro::Task<void> clear();               // throws SessionWriteError

    // Synchronous forms of the above, for the worker thread and for tests.
    static std::optional<QString> readNow();
    static void saveNow(const QString &token);
    static void clearNow();

    // True when no session file exists, so that nothing can be stored; false when one exists,
    // and also when the question takes longer than `patience` (a home folder on a share that
    // hangs): then the caller reads the file the usual way, with its own time limit. Asked
    // before the first window, so that a start with nothing stored opens on the login screen.
    static bool knownAbsent(std::chrono::milliseconds patience);

    static QString folderPath();
    static QString filePath(); // makes sure the folder exists

private:
    static QCborMap readAll();
    static void writeAll(const QCborMap &content);
};

class SessionTypeError : public std::runtime_error
{
public:
    SessionTypeError() : std::runtime_error("the stored token is not a text") {}
};

class SessionWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
