#include "screens/threads/threads_screen_state.h"

#include <QPointer>

#include "client/api_client.h"
#include "client/failure_text.h"
#include "records/record_error.h"
#include "records/records.h"
#include "chat/thread_label.h"

ThreadsScreenState::ThreadsScreenState(QObject *parent)
    : QObject(parent)
    , m_threads(new RecordListModel(
          {
              {"label", [](const QCborValue &thread) { return QVariant(threadLabel(thread)); }},
              {"avatarLetter", [](const QCborValue &thread) { return QVariant(threadAvatarLetter(thread)); }},
              {"preview", [](const QCborValue &thread) { return QVariant(records::text(thread, u"preview")); }},
          },
          this))
{
}

void ThreadsScreenState::load()
{
    runLoad();
}

void ThreadsScreenState::openChat(int row)
{
    const QCborValue thread = m_threads->at(row);
    try {
        const qint64 id = records::id(thread);
        emit chatOpened(id, threadLabel(thread));
    } catch (const RecordError &) {
        // A thread the service sent without a usable id cannot be opened; there is nothing
        // the user could do about it, so nothing is said.
    }
}

void ThreadsScreenState::newDm(const QString &username)
{
    const QString typed = username.trimmed();
    if (typed.isEmpty())
        return;
    runNewDm(typed);
}

void ThreadsScreenState::newGroup(const QString &name, const QString &members)
{
    runNewGroup(name.trimmed(), memberList(members));
}

QString ThreadsScreenState::label(int row) const
{
    return threadLabel(m_threads->at(row));
}

QString ThreadsScreenState::avatarLetter(int row) const
{
    return threadAvatarLetter(m_threads->at(row));
}

QStringList ThreadsScreenState::memberList(const QString &text)
{
    QStringList members;
    const QStringList pieces = text.split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        const QString member = piece.trimmed().toLower();
        if (!member.isEmpty())
            members.append(member);
    }
    return members;
}

void ThreadsScreenState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ThreadsScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

QCoro::Task<> ThreadsScreenState::runLoad()
{
    QPointer<ThreadsScreenState> self(this);
    setLoading(true);
    setErrorText(QString());
    try {
        ApiClient client = co_await ApiClient::fromSession();
        if (!self)
            co_return;
        const QCborArray answer = co_await client.threads();
        if (!self)
            co_return;
        m_threads->replace(answer);
    } catch (...) {
        if (!self)
            co_return;
        setErrorText(failureText(std::current_exception()));
    }
    setLoading(false);
}

QCoro::Task<> ThreadsScreenState::runNewDm(QString username)
{
    QPointer<ThreadsScreenState> self(this);
    try {
        ApiClient client = co_await ApiClient::fromSession();
        const QString requested = username.toLower();
        const qint64 threadId = co_await client.openDm(requested);
        if (!self)
            co_return;
        // The title keeps the case the user typed; only the request is lower-cased.
        emit chatOpened(threadId, QLatin1Char('@') + username);
    } catch (const ApiException &failure) {
        if (self)
            emit message(failure.message());
    } catch (...) {
        // Anything but a refusal (an answer without a thread id) is not the user's to read.
    }
}

QCoro::Task<> ThreadsScreenState::runNewGroup(QString name, QStringList members)
{
    QPointer<ThreadsScreenState> self(this);
    try {
        ApiClient client = co_await ApiClient::fromSession();
        const qint64 threadId = co_await client.createGroup(name, members);
        if (!self)
            co_return;
        emit chatOpened(threadId, name);
    } catch (const ApiException &failure) {
        if (self)
            emit message(failure.message());
    } catch (...) {
    }
}
