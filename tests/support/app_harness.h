#pragma once

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTemporaryDir>

#include "window_harness.h"

class TlsTestServer;

// Points the session file at a fresh folder for as long as it lives (and hides the variables
// that would take precedence), so tests never touch a real session.
class TemporarySessionHome
{
public:
    TemporarySessionHome();
    ~TemporarySessionHome();
    QString path() const { return m_dir.path(); }
    QString sessionFile() const; // <home>/Murvo/session.json
    void writeSession(const QByteArray &content) const;
    QByteArray readSession() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldAppData, m_oldUserProfile, m_oldXdg;
};

// Sends the app's requests to the given test server and trusts its CA.
void useTestServer(const TlsTestServer &server);

// The whole app's window, loaded from Main.qml exactly as the program loads it, offscreen.
class AppHarness : public WindowHarness
{
public:
    // A size, when given, is set before the window is first shown and the gate has answered.
    explicit AppHarness(QSize initialSize = {});

    QQuickItem *stack() const;                 // the navigation stack
    QQuickItem *currentScreen() const;         // the stack's top entry
    int stackDepth() const;
    QString currentScreenType() const;         // "LoginScreen", "HomeScreen", ...
    QString firstScreenType() const { return m_firstScreenType; } // the stack's item as the window was made

    void resize(int width, int height);

private:
    QString m_firstScreenType;
};

// The text property of an item (Text, button, field), or an empty string.
QString textOf(const QQuickItem *item);

// Waits (at most the limit) until no request of the client is on its way; false when some still
// are. Views that are gone let their requests finish, and a fallback attempt goes to whatever
// host is set by then: tests that count requests wait here between apps so that late ones never
// reach the next server. It is also the barrier before asserting that an action sent nothing:
// a request that was started, however slow its session read, connection or answer, has reached
// the server and its outcome has reached the view by the time this returns. (A request that a
// timer has not started yet, such as the feed's next poll, is beyond it.)
bool waitForRequestsToEnd(int limitMs = 10000);

// Has the window drawn `count` more frames (false if it does not within the limit). A layout
// check after it sees what the user sees, whatever the speed of the machine.
bool waitForFrames(QQuickWindow *window, int count = 3, int limitMs = 10000);
