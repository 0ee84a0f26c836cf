#include "screens/start/gate_state.h"

#include <QPointer>
#include <QTimer>

#include "client/api_client.h"
#include "app/app_settings.h"
#include "session/session_store.h"

GateState::GateState(QObject *parent) : QObject(parent) {}

void GateState::componentComplete()
{
    retry();
}

void GateState::retry()
{
    setPhase(Phase::Reading);
    const int generation = ++m_generation;
    QTimer::singleShot(AppSettings::instance().tokenReadTimeout, this, [this, generation] {
        if (generation == m_generation && m_phase == Phase::Reading) {
            ++m_generation;
            setPhase(Phase::Failed, QStringLiteral("Lettura sessione bloccata."));
        }
    });
    readToken(generation);
}

QCoro::Task<> GateState::readToken(int generation)
{
    QPointer<GateState> self(this);
    std::optional<QString> token;
    QString failure;
    try {
        token = co_await SessionStore::read();
    } catch (const SessionTypeError &) {
        failure = QStringLiteral("Il token salvato non è un testo.");
    } catch (...) {
        failure = QStringLiteral("Impossibile leggere la sessione salvata.");
    }
    if (!self || generation != m_generation)
        co_return;
    ++m_generation;
    if (!failure.isEmpty()) {
        setPhase(Phase::Failed, failure);
    } else if (!token || token->isEmpty()) {
        setPhase(Phase::Login);
    } else {
        setPhase(Phase::Verifying);
        co_await verify(*token);
    }
}

QCoro::Task<> GateState::verify(QString token)
{
    QPointer<GateState> self(this);
    bool accepted = false;
    try {
        ApiClient client(token);
        co_await client.me();
        accepted = true;
    } catch (...) {
        // Any failure leads to the login screen, silently; the stored token stays.
    }
    if (self)
        setPhase(accepted ? Phase::Home : Phase::Login);
}

void GateState::setPhase(Phase phase, const QString &errorText)
{
    if (phase == m_phase && errorText == m_errorText)
        return;
    m_phase = phase;
    m_errorText = errorText;
    emit phaseChanged();
}
