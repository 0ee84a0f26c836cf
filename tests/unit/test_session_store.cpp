// The session file holds the one secret the app keeps on disk, so these tests look at the
// bytes and the file itself, not only at what reads back.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_harness.h"
#include "fifo_feeder.h"
#include "session/session_store.h"

namespace {

unsigned modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// QCoro::waitFor drops an exception thrown by the task and then waits for ever, so the task's
// outcome is caught inside and handed back here.
template<typename T>
T finish(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await task;
            else
                value = co_await task;
        } catch (...) {
            error = std::current_exception();
        }
    }());
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

} // namespace

namespace QTest {
template<>
char *toString(const std::optional<QString> &token)
{
    return token ? QTest::toString(*token) : qstrdup("(no token)");
}
} // namespace QTest

class TestSessionStore : public QObject
{
    Q_OBJECT

    std::optional<TemporarySessionHome> m_home;

    QString folder() const { return m_home->path() + QStringLiteral("/Murvo"); }

private slots:
    void initTestCase()
    {
        // On one CPU a woken pool thread preempts the busy caller, which is what lets
        // asyncFormsNeverFinishInsideTheCall provoke its race often; nothing else minds.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    }

    void init() { m_home.emplace(); }
    void cleanup() { m_home.reset(); }

    void missingFileReadsAsNothingAndMakesTheFolder()
    {
        QVERIFY(!QFileInfo::exists(folder()));
        QCOMPARE(SessionStore::readNow(), std::nullopt);
        QVERIFY(QFileInfo(folder()).isDir());
        QVERIFY(!QFileInfo::exists(m_home->sessionFile())); // reading never creates the file
    }

    // Only a missing file is known to hold nothing; any file at all is for the read to judge.
    // Asking never creates the folder.
    void knownAbsentOnlyWithoutAFile_data()
    {
        QTest::addColumn<bool>("makeFolder");
        QTest::addColumn<std::optional<QByteArray>>("content");
        QTest::addColumn<bool>("absent");
        QTest::newRow("no folder") << false << std::optional<QByteArray>() << true;
        QTest::newRow("folder, no file") << true << std::optional<QByteArray>() << true;
        QTest::newRow("empty file") << true << std::optional<QByteArray>(QByteArray()) << false;
        QTest::newRow("unusable file") << true << std::optional<QByteArray>("[") << false;
        QTest::newRow("token") << true << std::optional<QByteArray>(R"({"token":"abc"})") << false;
    }

    void knownAbsentOnlyWithoutAFile()
    {
        QFETCH(bool, makeFolder);
        QFETCH(std::optional<QByteArray>, content);
        QFETCH(bool, absent);
        if (makeFolder)
            QVERIFY(QDir().mkpath(folder()));
        if (content)
            m_home->writeSession(*content);
        QCOMPARE(SessionStore::knownAbsent(std::chrono::seconds(5)), absent);
        QCOMPARE(QFileInfo(folder()).isDir(), makeFolder);
    }

    // Whatever cannot be used reads as an empty session, is left alone by the read, and is
    // replaced by a clean file on the next save.
    void unusableContentReadsAsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("afterSave");

        const QByteArray onlyToken = R"({"token":"new"})";
        QTest::newRow("JSON array") << QByteArray(R"(["token","abc"])") << onlyToken;
        QTest::newRow("JSON text") << QByteArray(R"("abc")") << onlyToken;
        QTest::newRow("JSON null") << QByteArray("null") << onlyToken;
        QTest::newRow("empty file") << QByteArray() << onlyToken;
        QTest::newRow("truncated JSON") << QByteArray(R"({"token":"abc")") << onlyToken;
        QTest::newRow("trailing garbage") << QByteArray(R"({"token":"abc"} x)") << onlyToken;
        QTest::newRow("invalid UTF-8 byte") << QByteArray("{\"token\":\"ab\xff\"}") << onlyToken;
        QTest::newRow("invalid UTF-8 elsewhere")
            << QByteArray("{\"token\":\"abc\",\"theme\":\"\xc3(\"}") << onlyToken;
        QTest::newRow("token null") << QByteArray(R"({"token":null})") << onlyToken;
        QTest::newRow("no token")
            << QByteArray(R"({"theme":"dark"})") << QByteArray(R"({"theme":"dark","token":"new"})");
    }

    void unusableContentReadsAsNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, afterSave);
        m_home->writeSession(content);

        QCOMPARE(SessionStore::readNow(), std::nullopt);
        QCOMPARE(m_home->readSession(), content);

        SessionStore::saveNow(QStringLiteral("new"));
        QCOMPARE(m_home->readSession(), afterSave);
        QCOMPARE(SessionStore::readNow(), QStringLiteral("new"));
    }

    void nonTextTokenIsATypeError_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("integer") << QByteArray("42");
        QTest::newRow("decimal") << QByteArray("4.5");
        QTest::newRow("boolean") << QByteArray("true");
        QTest::newRow("object") << QByteArray(R"({"value":"abc"})");
        QTest::newRow("array") << QByteArray(R"(["abc"])");
    }

    void nonTextTokenIsATypeError()
    {
        QFETCH(QByteArray, token);
        m_home->writeSession("{\"token\":" + token + ",\"theme\":\"dark\"}");

        QVERIFY_THROWS_EXCEPTION(SessionTypeError, SessionStore::readNow());

        // A save puts a good token in the bad one's place rather than failing on it.
        SessionStore::saveNow(QStringLiteral("abc"));
        QCOMPARE(m_home->readSession(), QByteArray(R"({"token":"abc","theme":"dark"})"));
        QCOMPARE(SessionStore::readNow(), QStringLiteral("abc"));
    }

    void saveWritesCompactJson_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QStringLiteral("abc.DEF-123_~") << QByteArray(R"({"token":"abc.DEF-123_~"})");
        QTest::newRow("empty") << QStringLiteral("") << QByteArray(R"({"token":""})");
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray("{\"token\":\"a\\\"b\\\\c\"}");
        QTest::newRow("control characters")
            << QStringLiteral("a\tb\x01") << QByteArray("{\"token\":\"a\\tb\\u0001\"}");
        QTest::newRow("non-ASCII") << QStringLiteral("Niccolò🙂") << QByteArray("{\"token\":\"Niccol\xc3\xb2\xf0\x9f\x99\x82\"}");
    }

    void saveWritesCompactJson()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, bytes);
        SessionStore::saveNow(token);
        QCOMPARE(m_home->readSession(), bytes);
        QCOMPARE(SessionStore::readNow(), token);
    }

    void otherKeysAreCarriedOver()
    {
        const QByteArray others = "\"prefs\":{\"scale\":1.5,\"pinned\":[3,\"x\",null,true]},"
                                  "\"name\":\"Niccol\xc3\xb2\",\"note\":\"a\\\"b\\n\"";
        m_home->writeSession("{ \"token\" : \"abc\",\n  " + others + " }\n");

        SessionStore::clearNow();
        QCOMPARE(m_home->readSession(), "{" + others + "}");
        QCOMPARE(SessionStore::readNow(), std::nullopt);

        SessionStore::saveNow(QStringLiteral("xyz"));
        QCOMPARE(m_home->readSession(), "{" + others + ",\"token\":\"xyz\"}");

        m_home->writeSession(R"({"token":"abc"})");
        SessionStore::clearNow();
        QCOMPARE(m_home->readSession(), QByteArray("{}"));
    }

    void fileIsForItsOwnerOnly_data()
    {
        QTest::addColumn<int>("olderMode"); // -1: no older file
        QTest::newRow("new file") << -1;
        QTest::newRow("older file 0644") << 0644;
        QTest::newRow("older file 0666") << 0666;
        QTest::newRow("older file 0400") << 0400;
    }

    void fileIsForItsOwnerOnly()
    {
        QFETCH(int, olderMode);
        // Nothing may depend on the umask being strict.
        const mode_t oldMask = ::umask(0);
        const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });

        if (olderMode >= 0) {
            m_home->writeSession(R"({"token":"old"})");
            QCOMPARE(::chmod(QFile::encodeName(m_home->sessionFile()).constData(), mode_t(olderMode)), 0);
        }
        SessionStore::saveNow(QStringLiteral("abc"));
        QCOMPARE(modeOf(m_home->sessionFile()), 0600u);
        QCOMPARE(m_home->readSession(), QByteArray(R"({"token":"abc"})"));

        QCOMPARE(::chmod(QFile::encodeName(m_home->sessionFile()).constData(), 0644), 0);
        SessionStore::clearNow();
        QCOMPARE(modeOf(m_home->sessionFile()), 0600u);
    }

    // A reader that opened the file before a save keeps seeing the old, whole content while the
    // path already gives the new: the new file was renamed into place, never rewritten in it.
    void replaceIsAtomic()
    {
        const QByteArray old = R"({"token":"old-token","theme":"dark"})";
        m_home->writeSession(old);
        QFile earlier(m_home->sessionFile());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        struct stat before {};
        QCOMPARE(::fstat(earlier.handle(), &before), 0);

        SessionStore::saveNow(QStringLiteral("new"));

        QCOMPARE(earlier.readAll(), old);
        QCOMPARE(m_home->readSession(), QByteArray(R"({"token":"new","theme":"dark"})"));
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(m_home->sessionFile()).constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        // No temporary file is left beside it.
        QCOMPARE(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("session.json")});
    }

    void locationFollowsTheEnvironment_data()
    {
        // Values name a folder under a scratch root; "" leaves the variable unset and "=" sets
        // it to an empty value. The working directory is always the root's "cwd".
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("userProfile");
        QTest::addColumn<QString>("xdgConfigHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expectedFolder");

        const auto row = [](const char *name, const char *appData, const char *userProfile,
                            const char *xdg, const char *home, const char *expected) {
            QTest::newRow(name) << QString::fromLatin1(appData) << QString::fromLatin1(userProfile)
                                << QString::fromLatin1(xdg) << QString::fromLatin1(home)
                                << QString::fromLatin1(expected);
        };
        row("APPDATA before all", "appdata", "profile", "xdg", "home", "appdata/Murvo");
        row("only USERPROFILE", "", "profile", "", "", "profile/Murvo");
        row("USERPROFILE before XDG", "", "profile", "xdg", "home", "profile/Murvo");
        row("neither: XDG_CONFIG_HOME", "", "", "xdg", "home", "xdg/Murvo");
        row("no XDG: HOME/.config", "", "", "", "home", "home/.config/Murvo");
        row("empty values count as unset", "=", "=", "=", "home", "home/.config/Murvo");
        row("nothing: working directory", "", "", "", "", "cwd/Murvo");
    }

    void locationFollowsTheEnvironment()
    {
        QFETCH(QString, appData);
        QFETCH(QString, userProfile);
        QFETCH(QString, xdgConfigHome);
        QFETCH(QString, home);
        QFETCH(QString, expectedFolder);

        const char *names[] = {"APPDATA", "USERPROFILE", "XDG_CONFIG_HOME", "HOME"};
        const QString values[] = {appData, userProfile, xdgConfigHome, home};
        QByteArray saved[4];
        bool wasSet[4];
        for (int i = 0; i < 4; ++i) {
            wasSet[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
        }
        const QString oldCwd = QDir::currentPath();
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 4; ++i) {
                if (wasSet[i])
                    qputenv(names[i], saved[i]);
                else
                    qunsetenv(names[i]);
            }
            QDir::setCurrent(oldCwd);
        });

        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const char *sub : {"appdata", "profile", "xdg", "home", "home/.config", "cwd"})
            QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(sub)));
        for (int i = 0; i < 4; ++i) {
            if (values[i].isEmpty())
                qunsetenv(names[i]);
            else if (values[i] == u"=")
                qputenv(names[i], QByteArray());
            else
                qputenv(names[i], QFile::encodeName(root.filePath(values[i])));
        }
        QVERIFY(QDir::setCurrent(root.filePath(QStringLiteral("cwd"))));

        SessionStore::saveNow(QStringLiteral("here"));

        const QString expectedFile = root.filePath(expectedFolder + QStringLiteral("/session.json"));
        QFile file(expectedFile);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(expectedFile));
        QCOMPARE(file.readAll(), QByteArray(R"({"token":"here"})"));
        for (const char *candidate : {"appdata", "profile", "xdg", "home/.config", "cwd"}) {
            const QString murvo = QString::fromLatin1(candidate) + QStringLiteral("/Murvo");
            QCOMPARE(QFileInfo::exists(root.filePath(murvo)), murvo == expectedFolder);
        }
        QCOMPARE(SessionStore::readNow(), QStringLiteral("here"));
    }

    void asyncFormsWorkFromTheUiThread()
    {
        finish(SessionStore::save(QStringLiteral("abc")));
        QCOMPARE(m_home->readSession(), QByteArray(R"({"token":"abc"})"));
        QCOMPARE(finish(SessionStore::read()), QStringLiteral("abc"));
        finish(SessionStore::clear());
        QCOMPARE(m_home->readSession(), QByteArray("{}"));
        QCOMPARE(finish(SessionStore::read()), std::nullopt);

        // Failures reach the awaiting coroutine as the same exceptions.
        m_home->writeSession(R"({"token":7})");
        QVERIFY_THROWS_EXCEPTION(SessionTypeError, finish(SessionStore::read()));
        QVERIFY(QFile::remove(m_home->sessionFile()));
        QVERIFY(QDir(folder()).removeRecursively());
        QFile blocker(folder()); // a plain file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(SessionWriteError, finish(SessionStore::save(QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(SessionWriteError, finish(SessionStore::clear()));
    }

    // Callers build on an answer that comes later, from the event loop (the start gate must not
    // navigate while its window is still being built), so none may arrive inside the call,
    // however quickly the pool thread gets the work done. A fast pool thread wins that race
    // only now and then, hence the repetitions.
    void asyncFormsNeverFinishInsideTheCall()
    {
        m_home->writeSession(R"({"token":"abc"})");
        const std::function<QCoro::Task<>()> operations[] = {
            [] () -> QCoro::Task<> { co_await SessionStore::read(); },
            [] () -> QCoro::Task<> { co_await SessionStore::save(QStringLiteral("abc")); },
            [] () -> QCoro::Task<> { co_await SessionStore::clear(); },
        };
        for (int round = 0; round < 200; ++round) {
            for (const auto &operation : operations) {
                bool done = false;
                const auto run = [&]() -> QCoro::Task<> {
                    co_await operation();
                    done = true;
                };
                // A caller that has been busy is the one a waking pool thread overtakes.
                QElapsedTimer busy;
                busy.start();
                while (busy.nsecsElapsed() < 3'000'000) {}
                QCoro::Task<> task = run();
                QVERIFY2(!done, qPrintable(QStringLiteral("round %1").arg(round)));
                QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
            }
        }
    }

    // A read that blocks in the file system must not block the UI thread: it waits on a pool
    // thread while the caller goes on, and its answer arrives later.
    void asyncReadWaitsOffTheUiThread()
    {
        QVERIFY(QDir().mkpath(folder()));
        QCOMPARE(::mkfifo(QFile::encodeName(m_home->sessionFile()).constData(), 0600), 0);

        // Should the read block the caller after all, this lets it go after a while so that the
        // test fails instead of hanging.
        std::atomic<bool> fed = false;
        std::thread watchdog([&fed, path = m_home->sessionFile()] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!fed && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!fed && !feedFifo(path, R"({"token":"watchdog"})"))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        const auto stopWatchdog = qScopeGuard([&] {
            fed = true;
            watchdog.join();
        });

        bool done = false;
        bool answeredBeforeFed = false;
        std::optional<QString> token;
        const auto reader = [&]() -> QCoro::Task<> {
            token = co_await SessionStore::read();
            answeredBeforeFed = !fed;
            done = true;
        };
        QCoro::Task<> task = reader();
        QVERIFY(!done);

        // The FIFO takes bytes only while a reader waits on it, so a feed that succeeds shows
        // the read still waiting; and its answer, which comes through the event loop, cannot
        // slip in between the feed and the flag set right after it. So nothing may have been
        // answered before the flag.
        QVERIFY(feedFifoOnceRead(m_home->sessionFile(), R"({"token":"from-fifo"})"));
        fed = true;
        QTRY_VERIFY(done);
        QVERIFY(!answeredBeforeFed);
        QCOMPARE(token, QStringLiteral("from-fifo"));
    }
};

QTEST_MAIN(TestSessionStore)
#include "test_session_store.moc"
