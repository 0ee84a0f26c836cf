// The client library against the real service started with its demo data: sign in as the
// demo user, find the thread with the friend who keeps talking, open it in a message feed,
// send, and see both the sent message and the friend's next one arrive by polling.

#include <QCborArray>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

#include "client/api_client.h"
#include "app_harness.h"
#include "foundation/app_settings.h"
#include "local_service.h"
#include "feed/message_feed.h"
#include "session/session_store.h"
#include "settle.h"
#include "feed/thread_conversation.h"
#include "domain/thread_label.h"

using namespace std::chrono_literals;

namespace {

QCoro::Task<QCborArray> threadsOf(QString token)
{
    ApiClient client(token);
    co_return co_await client.threads();
}

bool hasMessageFrom(const MessageListModel &model, const QString &author, int fromRow)
{
    for (int row = fromRow; row < model.count(); ++row) {
        if (model.data(model.index(row), MessageListModel::AuthorNameRole).toString() == author)
            return true;
    }
    return false;
}

} // namespace

class TestClientEndToEnd : public QObject
{
    Q_OBJECT

private:
    LocalService m_service{{QStringLiteral("--demo"), QStringLiteral("--demo-chat-interval"), QStringLiteral("1")}};
    TemporarySessionHome m_home;

private slots:
    void signInReadSendAndPoll()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        AppSettings::instance().pollInterval = 500ms;

        const Settled signedIn = settle(ApiClient().login(QStringLiteral("demo@murvo.local"), QStringLiteral("murvo-demo")));
        QVERIFY2(signedIn.answer, qPrintable(signedIn.failure));
        const QString token = ApiClient::tokenOf(*signedIn.answer);
        SessionStore::saveNow(token);

        const QCborArray threads = QCoro::waitFor(threadsOf(token));
        qint64 giulia = 0;
        for (const QCborValue &thread : threads) {
            if (threadLabel(thread) == QLatin1String("@giulia"))
                giulia = thread.toMap().value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(giulia > 0);

        MessageFeed feed;
        ThreadConversation conversation(giulia, nullptr);
        feed.setConversation(&conversation);
        feed.setIdentityFromService(true);
        feed.start();
        QTRY_VERIFY(!feed.loading() && feed.messages()->count() == 50);
        QCOMPARE(feed.me(), QStringLiteral("demo"));
        const int loaded = feed.messages()->count();

        feed.setDraft(QStringLiteral("ciao dal test"));
        feed.send();
        QTRY_VERIFY(!feed.sending() && feed.draft().isEmpty());
        QVERIFY(hasMessageFrom(*feed.messages(), QStringLiteral("demo"), loaded));

        // giulia writes every one to two seconds; the timer's polls bring it in.
        const int afterSend = feed.messages()->count();
        QTRY_VERIFY_WITH_TIMEOUT(hasMessageFrom(*feed.messages(), QStringLiteral("giulia"), afterSend), 10000);
    }
};

QTEST_GUILESS_MAIN(TestClientEndToEnd)
#include "test_client_end_to_end.moc"
