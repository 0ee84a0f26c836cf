#include "desktop/dm_desktop_state.h"

#include <QPointer>

#include "client/api_client.h"
#include "client/api_exception.h"
#include "records/records.h"

DmDesktopState::DmDesktopState(QObject *parent) : QObject(parent), m_threads(new DmThreadListModel(this)) {}

QString DmDesktopState::paneIdentity() const
{
    return m_selectedLabel ? QStringLiteral("dm-%1").arg(*m_selected) : QString();
}

void DmDesktopState::load()
{
    reload();
}

void DmDesktopState::select(const QVariant &threadId)
{
    // A row whose id is not an integer cannot be selected.
    if (threadId.typeId() != QMetaType::LongLong && threadId.typeId() != QMetaType::Int
        && threadId.typeId() != QMetaType::Double)
        return;
    bool ok = false;
    const qint64 id = threadId.toLongLong(&ok);
    if (ok)
        setSelected(id);
}

void DmDesktopState::newDm(const QString &username)
{
    openConversation(username);
}

void DmDesktopState::setLoading(bool on)
{
    if (m_loading == on)
        return;
    m_loading = on;
    emit loadingChanged();
}

void DmDesktopState::setSelected(std::optional<qint64> id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    emit selectionChanged();
    updatePane();
}

void DmDesktopState::updatePane()
{
    m_selectedLabel = m_selected ? m_threads->labelOf(*m_selected) : std::nullopt;
    const QString identity = paneIdentity();
    const QString label = m_selectedLabel.value_or(QString());
    if (identity != m_shownIdentity) {
        m_shownIdentity = identity;
        emit paneIdentityChanged();
    }
    if (label != m_shownLabel) {
        m_shownLabel = label;
        emit selectedLabelChanged();
    }
}

QCoro::Task<> DmDesktopState::reload()
{
    QPointer<DmDesktopState> self(this);
    setLoading(true);
    try {
        ApiClient client = co_await ApiClient::fromSession();
        const QCborMap answer = co_await client.me();
        const QCborArray threads = co_await client.threads();
        if (!self)
            co_return;
        const QString me = records::text(answer.value(QStringLiteral("user")), u"username");
        if (me != m_me) {
            m_me = me;
            emit meChanged();
        }
        m_threads->replaceAll(threads);
        if (m_selected && !m_threads->contains(*m_selected)) {
            m_selected.reset();
            emit selectionChanged();
        }
        updatePane();
    } catch (...) {
        // The column keeps what it had; the refresh button tries again.
    }
    if (self)
        setLoading(false);
}

QCoro::Task<> DmDesktopState::openConversation(QString username)
{
    const QString wanted = username.trimmed().toLower();
    if (wanted.isEmpty())
        co_return;
    QPointer<DmDesktopState> self(this);
    try {
        ApiClient client = co_await ApiClient::fromSession();
        const qint64 threadId = co_await client.openDm(wanted);
        if (!self)
            co_return;
        setSelected(threadId);
        load();
    } catch (const ApiException &error) {
        if (self)
            emit message(error.message());
    } catch (...) {
        // Only the service's own refusals are for the user to read.
    }
}
