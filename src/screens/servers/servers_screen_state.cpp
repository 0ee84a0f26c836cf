/*
 * Loads the user's servers into a model and turns opening, creating and joining into one signal,
 * serverOpened(). All three pass through openServer(), which also records whether the list must
 * reload later. The view reports the end of the visit with serverClosed(), which uses up that
 * record.
 */
#include "screens/servers/servers_screen_state.h"

#include <QCborArray>

#include <optional>

#include "domain/avatar.h"
#include "client/api_client.h"
#include "domain/server_loading.h"
#include "records/records.h"

namespace {

QString nameOf(const QCborValue &server)
{
    return records::text(server, u"name");
}

} // namespace

ServersScreenState::ServersScreenState(QObject *parent)
    : QObject(parent)
    , m_servers(new RecordListModel(
          {
              {"serverId", records::idVariant},
              {"name", [](const QCborValue &server) { return QVariant(nameOf(server)); }},
              {"avatarLetter", [](const QCborValue &server) { return QVariant(Avatar::letter(nameOf(server))); }},
          },
          records::idVariant, this))
{
    connect(&m_loads, &OperationRunner::busyChanged, this, &ServersScreenState::loadingChanged);
}

void ServersScreenState::load()
{
    // Clears only the message; the rows stay until an answer replaces them.
    setErrorText(QString());
    m_loads.read([](ApiClient &client) { return client.myServers(); },
                 [this](QCborArray servers) { m_servers->replace(servers); },
                 [this](const Failure &failure) { setErrorText(failure.text); });
}

void ServersScreenState::open(int row)
{
    const QCborValue server = m_servers->at(row);
    // The id is checked before openServer(), so a row without one also leaves the reload flag
    // untouched.
    if (const std::optional<qint64> id = records::optionalId(server))
        openServer(*id, nameOf(server), true);
}

// The leading :: calls the free function, which reports back the new id and the name to open the
// server with.
void ServersScreenState::create(const QString &name)
{
    ::createServer(m_actions, name,
                   [this](qint64 serverId, const QString &given) { openServer(serverId, given, true); });
}

void ServersScreenState::join(const QString &code)
{
    // Only the ends are trimmed; the code's letter case is kept.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return;
    m_actions.act([trimmed](ApiClient &client) { return client.joinServer(trimmed); },
                  [this](qint64 serverId) {
                      // The list is on its way back with the new server in it while the
                      // server's screen opens, still without the server's name.
                      load();
                      openServer(serverId, QString(), false);
                  },
                  OperationRunner::refusalsToNotices);
}

void ServersScreenState::serverClosed()
{
    if (!m_reloadWhenClosed)
        return;
    // Reset first, so a second close without another opening reloads nothing.
    m_reloadWhenClosed = false;
    load();
}

void ServersScreenState::openServer(qint64 serverId, const QString &name, bool reloadWhenClosed)
{
    // Set before the signal, because directly connected handlers run inside the emit and must find
    // the flag of this visit. Each opening overwrites the previous value.
    m_reloadWhenClosed = reloadWhenClosed;
    emit serverOpened(serverId, name);
}

void ServersScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
