#include "local_service.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

#include "foundation/app_settings.h"
#include "client/network_access.h"

namespace {

const QByteArray caLine = QByteArrayLiteral("murvo-service ca-file ");
const QByteArray listeningLine = QByteArrayLiteral("murvo-service listening on ");

// Starting includes minting a CA on the first run and migrating the database; on a loaded
// two-core CI machine that can take a few seconds.
constexpr int startLimitMs = 30000;

} // namespace

LocalService::LocalService(QStringList extraArguments)
    : m_extraArguments(std::move(extraArguments))
{
    // The service's warnings land in the test's output, where a failure can be explained.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes runs no destructor; the kernel then ends the service with it, so no
    // orphan keeps a port and the test's output pipe open.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

LocalService::~LocalService()
{
    kill();
}

bool LocalService::start()
{
    return startListening(QStringLiteral("127.0.0.1:0"));
}

bool LocalService::startOnSamePort()
{
    if (m_host.isEmpty()) {
        qWarning("LocalService: never started, so there is no port to start on again");
        return false;
    }
    const QString address = m_host; // the start clears it
    return startListening(address);
}

bool LocalService::startListening(const QString &address)
{
    kill();
    m_host.clear();
    m_caFile.clear();
    QStringList arguments{QStringLiteral("--listen"), address,
                          QStringLiteral("--data"), m_dataDir.filePath(QStringLiteral("service"))};
    arguments += m_extraArguments;
    m_process.start(QStringLiteral(MURVO_SERVICE_BINARY), arguments);
    if (!m_process.waitForStarted(startLimitMs)) {
        qWarning("LocalService: %s did not start: %s", MURVO_SERVICE_BINARY,
                 qPrintable(m_process.errorString()));
        return false;
    }

    QByteArray seen;
    const QDeadlineTimer deadline(startLimitMs);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            seen += line + '\n';
            if (line.startsWith(caLine))
                m_caFile = QString::fromLocal8Bit(line.mid(caLine.size()));
            if (line.startsWith(listeningLine)) {
                m_host = QString::fromLatin1(line.mid(listeningLine.size()));
                return !m_caFile.isEmpty();
            }
        }
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    qWarning("LocalService: the service did not come up; it said:\n%s", seen.constData());
    kill();
    return false;
}

void LocalService::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

void useLocalService(const LocalService &service)
{
    AppSettings::instance().host = service.host();
    trustExtraCaFile(service.caFile());
}
