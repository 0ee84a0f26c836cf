#include "screens/threads/threads_screen_state.h"

#include <QCborArray>

#include <optional>

#include "domain/thread_label.h"
#include "client/api_client.h"
#include "records/records.h"

ThreadsScreenState::ThreadsScreenState(QObject *parent) : QObject(parent), m_threads(new ThreadListModel(this))
{
    connect(&m_loads, &OperationRunner::busyChanged, this, &ThreadsScreenState::loadingChanged);
}

void ThreadsScreenState::load()
{
    setErrorText(QString());
    m_loads.read([](ApiClient &client) { return client.threads(); },
                 [this](QCborArray threads) { m_threads->replace(threads); },
                 [this](const Failure &failure) { setErrorText(failure.text); });
}

void ThreadsScreenState::openChat(int row)
{
    // A thread the service sent without a usable id cannot be opened; there is nothing the
    // user could do about it, so nothing is said.
    if (const std::optional<qint64> id = m_threads->idAt(row))
        emit chatOpened(*id, threadLabel(m_threads->at(row)));
}

void ThreadsScreenState::openThread(const QVariant &threadId, const QString &title)
{
    const std::optional<qint64> id = records::idFromView(threadId);
    if (!id)
        return;
    // The list's own label where it has the thread.
    emit chatOpened(*id, m_threads->labelOf(*id).value_or(title));
}

void ThreadsScreenState::newDm(const QString &username)
{
    const QString typed = username.trimmed();
    if (typed.isEmpty())
        return;
    const QString requested = typed.toLower();
    m_actions.act([requested](ApiClient &client) { return client.openDm(requested); },
                  // The title keeps the case the user typed; only the request is lower-cased.
                  [this, typed](qint64 threadId) { emit chatOpened(threadId, QLatin1Char('@') + typed); },
                  // Anything but a refusal (an answer without a thread id) is not the user's to read.
                  OperationRunner::refusalsToNotices);
}

void ThreadsScreenState::newGroup(const QString &name, const QString &members)
{
    const QString trimmed = name.trimmed();
    const QStringList usernames = memberList(members);
    m_actions.act([trimmed, usernames](ApiClient &client) { return client.createGroup(trimmed, usernames); },
                  [this, trimmed](qint64 threadId) { emit chatOpened(threadId, trimmed); },
                  OperationRunner::refusalsToNotices);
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

void ThreadsScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
