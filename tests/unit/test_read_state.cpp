// The unread state on its own, from made-up pages: what counts as unread (others' messages past
// the last-read id, never the user's own, a full page of them as "50+"), what a fetch tells of
// for the first time, what views showing a thread do to it (read while the window is active,
// not while it is not), leaving a thread and forgetting it all; and how the counts read in
// badges, for a screen reader, in the window title and in the tray's tooltip.

#include <QCborArray>
#include <QCborMap>
#include <QSignalSpy>
#include <QTest>

#include "domain/read_state.h"
#include "domain/unread_text.h"

namespace {

QCborMap message(qint64 id, const QString &author, const QString &body = QString())
{
    QCborMap record;
    record.insert(QStringLiteral("id"), id);
    record.insert(QStringLiteral("username"), author);
    record.insert(QStringLiteral("body"), body.isEmpty() ? QStringLiteral("messaggio %1").arg(id) : body);
    return record;
}

// Messages first … last (ids), every one by `author`.
QCborArray run(qint64 first, qint64 last, const QString &author)
{
    QCborArray page;
    for (qint64 id = first; id <= last; ++id)
        page.append(message(id, author));
    return page;
}

QList<qint64> idsOf(const QList<QCborValue> &messages)
{
    QList<qint64> ids;
    for (const QCborValue &m : messages)
        ids.append(m.toMap().value(QStringLiteral("id")).toInteger());
    return ids;
}

const QString me = QStringLiteral("anna");
const QString giulia = QStringLiteral("giulia");

// A view, as the feeds are: only its address counts.
struct View
{
    char place = 0;
};

} // namespace

class TestReadState : public QObject
{
    Q_OBJECT

private slots:
    // Others' messages past the last-read id are unread; the user's own never count, wherever
    // they stand; what a fetch tells of is only what no fetch had found before.
    void countsOthersPastLastRead()
    {
        ReadState state;
        state.takeAsRead(7, QStringLiteral("ciao"), 10);
        QCOMPARE(state.count(7), 0);
        QCOMPARE(state.unreadThreads(), 0);

        QCborArray page = run(1, 10, giulia);
        page.append(message(11, giulia));
        page.append(message(12, me));
        page.append(message(13, giulia));
        QList<QCborValue> news = state.applyPage(7, QStringLiteral("tre"), page, me);
        QCOMPARE(idsOf(news), (QList<qint64>{11, 13}));
        QCOMPARE(state.count(7), 2);
        QCOMPARE(state.unreadThreads(), 1);
        QCOMPARE(state.unreadMessages(), 2);
        QCOMPARE(state.previews().value(7), QStringLiteral("tre"));

        // The same page again tells of nothing new and counts the same.
        news = state.applyPage(7, QStringLiteral("tre"), page, me);
        QVERIFY(news.isEmpty());
        QCOMPARE(state.count(7), 2);

        // Only own messages since: nothing to count, nothing to tell.
        page.append(message(14, me));
        news = state.applyPage(7, QStringLiteral("mio"), page, me);
        QVERIFY(news.isEmpty());
        QCOMPARE(state.count(7), 2);
    }

    // A full page of newer messages may hide more: it counts as 50 and reads "50+". Reading
    // part of it brings the count down to what is left; reading it all, to nothing.
    void fullPageIsFiftyPlus()
    {
        ReadState state;
        state.takeAsRead(3, QStringLiteral("vecchio"), 100);
        const QList<QCborValue> news = state.applyPage(3, QStringLiteral("nuovo"), run(151, 200, giulia), me);
        QCOMPARE(news.size(), 50);
        QCOMPARE(state.count(3), 50);
        QCOMPARE(unread_text::threadBadge(state.count(3)), QStringLiteral("50+"));
        QCOMPARE(state.unreadMessages(), 50);

        // 49 newer of others and one older: exactly 49, all known.
        ReadState partial;
        partial.takeAsRead(3, QStringLiteral("vecchio"), 151);
        partial.applyPage(3, QStringLiteral("nuovo"), run(151, 200, giulia), me);
        QCOMPARE(partial.count(3), 49);
        QCOMPARE(unread_text::threadBadge(partial.count(3)), QStringLiteral("49"));

        // A full page of the user's own messages is nothing unread.
        ReadState own;
        own.takeAsRead(3, QStringLiteral("vecchio"), 100);
        own.applyPage(3, QStringLiteral("mio"), run(151, 200, me), me);
        QCOMPARE(own.count(3), 0);

        // A view shows the newest 30 of the 50 while the window is active, then the window
        // goes to the background before the rest is shown... by a view that is gone.
        View view;
        state.setWindowActive(true);
        state.viewShown(&view, 3, 170);
        QCOMPARE(state.count(3), 0); // shown while active: read
        state.setWindowActive(false);
        state.viewHidden(&view);
        QCOMPARE(state.count(3), 30); // 171 … 200; nothing older can hide behind them any more
        state.setWindowActive(true);
        state.viewShown(&view, 3, 200);
        QCOMPARE(state.count(3), 0);
        state.viewHidden(&view);
        QCOMPARE(state.count(3), 0);
    }

    // A thread is read while a view shows it and the window is active; a view in an inactive
    // window reads nothing until the window becomes active. A thread no list named yet keeps
    // what was shown of it: its first fetch does not count it.
    void viewsRead()
    {
        ReadState state;
        QSignalSpy changed(&state, &ReadState::threadCountChanged);
        state.takeAsRead(5, QStringLiteral("a"), 10);
        state.applyPage(5, QStringLiteral("b"), run(9, 14, giulia), me);
        QCOMPARE(state.count(5), 4);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toLongLong(), 5);

        View view;
        state.viewShown(&view, 5, 14);
        QVERIFY(state.isShown(5));
        QCOMPARE(state.count(5), 4); // the window is not active
        state.setWindowActive(true);
        QCOMPARE(state.count(5), 0);
        QCOMPARE(changed.size(), 2);
        state.viewHidden(&view);
        QVERIFY(!state.isShown(5));
        QCOMPARE(state.count(5), 0);

        // Shown while active: a fetch that finds messages the view does not show yet counts
        // nothing while it shows them not... and they count once the view is gone unseen.
        state.viewShown(&view, 5, 14);
        state.applyPage(5, QStringLiteral("c"), run(10, 16, giulia), me);
        QCOMPARE(state.count(5), 0);
        state.viewHidden(&view);
        QCOMPARE(state.count(5), 2);

        // A thread opened before any list named it.
        View other;
        state.viewShown(&other, 9, 40);
        QVERIFY(!state.isListed(9));
        state.viewHidden(&other);
        state.applyPage(9, QStringLiteral("nuovo"), run(38, 42, giulia), me);
        QCOMPARE(state.count(9), 2);
    }

    // The sum grows while the window is in the background: the window asks for attention.
    // Not when the window is active, and not when counts only go down.
    void grows()
    {
        ReadState state;
        QSignalSpy grew(&state, &ReadState::grew);
        state.takeAsRead(1, QStringLiteral("a"), 10);
        state.applyPage(1, QStringLiteral("b"), run(10, 12, giulia), me);
        QCOMPARE(grew.size(), 1);
        state.applyPage(1, QStringLiteral("b"), run(10, 12, giulia), me);
        QCOMPARE(grew.size(), 1);
        state.setWindowActive(true);
        state.applyPage(1, QStringLiteral("c"), run(10, 13, giulia), me);
        QCOMPARE(grew.size(), 1);
        QCOMPARE(state.unreadMessages(), 3);
        state.setWindowActive(false);
        state.keepOnly({});
        QCOMPARE(state.unreadMessages(), 0);
        QCOMPARE(grew.size(), 1);
    }

    // Leaving a thread takes it out; sign-out forgets everything.
    void leavesAndForgets()
    {
        ReadState state;
        state.takeAsRead(1, QStringLiteral("a"), 10);
        state.takeAsRead(2, QStringLiteral("a"), 10);
        state.applyPage(1, QStringLiteral("b"), run(10, 11, giulia), me);
        state.applyPage(2, QStringLiteral("b"), run(10, 13, giulia), me);
        QCOMPARE(state.unreadThreads(), 2);
        QCOMPARE(state.unreadMessages(), 4);
        state.keepOnly({2});
        QVERIFY(!state.isListed(1));
        QCOMPARE(state.unreadThreads(), 1);
        QCOMPARE(state.unreadMessages(), 3);
        QSignalSpy counts(&state, &ReadState::countsChanged);
        state.forget();
        QCOMPARE(state.unreadThreads(), 0);
        QCOMPARE(state.unreadMessages(), 0);
        QVERIFY(state.previews().isEmpty());
        QCOMPARE(counts.size(), 1);
    }

    // How the counts read.
    void texts()
    {
        using namespace unread_text;
        QCOMPARE(threadBadge(0), QString());
        QCOMPARE(threadBadge(1), QStringLiteral("1"));
        QCOMPARE(threadBadge(49), QStringLiteral("49"));
        QCOMPARE(threadBadge(50), QStringLiteral("50+"));
        QCOMPARE(threadsBadge(0), QString());
        QCOMPARE(threadsBadge(3), QStringLiteral("3"));
        QCOMPARE(threadsBadge(999), QStringLiteral("999"));
        QCOMPARE(threadsBadge(1000), QStringLiteral("999+"));
        QCOMPARE(countName(QString(), 0), QString());
        QCOMPARE(countName(QStringLiteral("1"), 1), QStringLiteral("1 non letto"));
        QCOMPARE(countName(QStringLiteral("3"), 3), QStringLiteral("3 non letti"));
        QCOMPARE(countName(QStringLiteral("50+"), 50), QStringLiteral("50+ non letti"));
        QCOMPARE(windowTitle(0), QStringLiteral("Murvo"));
        QCOMPARE(windowTitle(3), QStringLiteral("(3) Murvo"));
        QCOMPARE(windowTitle(99), QStringLiteral("(99) Murvo"));
        QCOMPARE(windowTitle(100), QStringLiteral("(99+) Murvo"));
        QCOMPARE(trayToolTip(0), QStringLiteral("Murvo"));
        QCOMPARE(trayToolTip(1), QStringLiteral("Murvo \u2014 1 messaggio non letto"));
        QCOMPARE(trayToolTip(7), QStringLiteral("Murvo \u2014 7 messaggi non letti"));
        QCOMPARE(trayToolTip(150), QStringLiteral("Murvo \u2014 99+ messaggi non letti"));
    }
};

QTEST_GUILESS_MAIN(TestReadState)
#include "test_read_state.moc"
