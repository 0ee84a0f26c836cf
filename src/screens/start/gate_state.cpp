/*
 * Decides at startup between the home screen, the login screen and an error. retry() starts
 * reading the stored token beside a timeout, and whichever finishes first settles the reading. A
 * token that was found goes on to verify(), which asks the service.
 */
#include "screens/start/gate_state.h"

#include <QTimer>

#include "foundation/app_settings.h"
#include "session/session_store.h"

namespace {

// The stored token, or why it could not be read.
struct TokenRead
{
    // Empty when there is no token or when the read failed; a non-empty failure text tells the two
    // apart, so it is checked first.
    std::optional<QString> token;
    QString failure;
};

QCoro::Task<TokenRead> readStoredToken()
{
    TokenRead read;
    try {
        read.token = co_await SessionStore::read();
    } catch (const SessionTypeError &) {
        read.failure = QStringLiteral("Il token salvato non è un testo.");
    } catch (...) {
        read.failure = QStringLiteral("Impossibile leggere la sessione salvata.");
    }
    co_return read;
}

QCoro::Task<> checkToken(ApiClient &client)
{
    co_await client.me();
}

} // namespace

GateState::GateState(QObject *parent) : QObject(parent) {}

void GateState::componentComplete()
{
    retry();
}

void GateState::retry()
{
    setPhase(Phase::Reading);
    // Each attempt has its number, and whoever settles it raises the counter. If attempt 1 times
    // out, the counter becomes 2, and a read that ends later still carries 1 and is dropped.
    const int generation = ++m_generation;
    QTimer::singleShot(AppSettings::instance().tokenReadTimeout, this, [this, generation] {
        if (generation == m_generation && m_phase == Phase::Reading) {
            ++m_generation;
            setPhase(Phase::Failed, QStringLiteral("Lettura sessione bloccata."));
        }
    });
    readToken(generation);
}

void GateState::readToken(int generation)
{
    QCoro::connect(readStoredToken(), this, [this, generation](const TokenRead &read) {
        if (generation != m_generation)
            return;
        // Retires this attempt's timer, which would otherwise still match the counter.
        ++m_generation;
        if (!read.failure.isEmpty())
            setPhase(Phase::Failed, read.failure);
        else if (!read.token || read.token->isEmpty())
            setPhase(Phase::Login);
        else
            verify(*read.token);
    });
}

void GateState::verify(const QString &token)
{
    setPhase(Phase::Verifying);
    // The token just read is the one checked; any failure leads to the login screen,
    // silently, and the stored token stays.
    m_ops.read(ApiClient(token), checkToken, [this] { setPhase(Phase::Home); },
               [this](const Failure &) { setPhase(Phase::Login); });
}

void GateState::setPhase(Phase phase, const QString &errorText)
{
    // The text counts too: a failure with a different message notifies although the phase is the
    // same.
    if (phase == m_phase && errorText == m_errorText)
        return;
    m_phase = phase;
    m_errorText = errorText;
    emit phaseChanged();
}
