#include "session/session_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include <QCoro/QCoroSignal>

#include "records/json_reader.h"
#include "records/json_writer.h"

namespace {

QString baseFolder()
{
    for (const char *name : {"APPDATA", "USERPROFILE"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
#ifndef Q_OS_WIN
    // A bearer token must not land in whatever folder the app happened to start from.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/.config");
#endif
    return QStringLiteral(".");
}

// Runs fn on a pool thread and hands back its value or its exception on the caller's thread.
template<typename Fn>
auto offThread(Fn fn) -> QCoro::Task<decltype(fn())>
{
    using Result = decltype(fn());
    struct Outcome
    {
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr error;
    };
    const QFuture<Outcome> future = QtConcurrent::run([fn]() {
        Outcome out;
        try {
            if constexpr (std::is_void_v<Result>) {
                fn();
                out.value = true;
            } else {
                out.value = fn();
            }
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
    // Awaiting the future itself would go straight on when the pool thread has already
    // finished, i.e. inside the caller's call; the watcher always reports from the event loop,
    // so no caller ever sees its answer before it has returned.
    QFutureWatcher<Outcome> watcher;
    watcher.setFuture(future);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    const Outcome outcome = future.result();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<Result>)
        co_return *outcome.value;
}

} // namespace

bool SessionStore::knownAbsent(std::chrono::milliseconds patience)
{
    // Its own thread rather than the pool's: a thread stuck in the file system is left to
    // itself, and takes no worker from anybody.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> future = answer->get_future();
    const QString path = QDir(folderPath()).filePath(QStringLiteral("session.json"));
    try {
        std::thread([answer, path] { answer->set_value(!QFileInfo::exists(path)); }).detach();
    } catch (const std::system_error &) {
        return false; // no thread to be had: the gate reads as it always can
    }
    return future.wait_for(patience) == std::future_status::ready && future.get();
}

QString SessionStore::folderPath()
{
    return QDir(baseFolder()).filePath(QStringLiteral("Murvo"));
}

QString SessionStore::filePath()
{
    const QString folder = folderPath();
    QDir dir(folder);
    if (!dir.exists()) {
        if (!QDir().mkpath(folder))
            throw SessionWriteError("cannot create the session folder");
        // Only its owner may look inside, so even the moment between creating the file and
        // narrowing its permissions exposes nothing.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return dir.filePath(QStringLiteral("session.json"));
}

QCborMap SessionStore::readAll()
{
    try {
        QFile file(filePath());
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return {};
        const std::optional<QCborValue> value = readJson(text);
        if (!value || !value->isMap())
            return {};
        return value->toMap();
    } catch (...) {
        return {};
    }
}

void SessionStore::writeAll(const QCborMap &content)
{
    // Written beside the old file and renamed over it, so a crash never leaves half a file.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        throw SessionWriteError("cannot open the session file for writing");
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = writeJson(QCborValue(content));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw SessionWriteError("cannot write the session file");
}

std::optional<QString> SessionStore::readNow()
{
    const QCborValue token = readAll().value(QStringLiteral("token"));
    if (token.isUndefined() || token.isNull())
        return std::nullopt;
    if (!token.isString())
        throw SessionTypeError();
    return token.toString();
}

void SessionStore::saveNow(const QString &token)
{
    QCborMap content = readAll();
    content.insert(QStringLiteral("token"), token);
    writeAll(content);
}

void SessionStore::clearNow()
{
    QCborMap content = readAll();
    content.remove(QStringLiteral("token"));
    writeAll(content);
}

QCoro::Task<std::optional<QString>> SessionStore::read()
{
    co_return co_await offThread([] { return readNow(); });
}

QCoro::Task<void> SessionStore::save(QString token)
{
    // A named closure: GCC 12 destroys a closure passed as a temporary to a coroutine inside a
    // co_await expression twice, which drops the token's last reference too early.
    const auto write = [token] { saveNow(token); };
    co_await offThread(write);
}

QCoro::Task<void> SessionStore::clear()
{
    co_await offThread([] { clearNow(); });
}
