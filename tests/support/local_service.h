#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real murvo-service, started for a test on a free loopback port with a data folder of
// its own. The folder outlives restarts (stop and start again to check that nothing is lost)
// and is removed with this object, which also ends the service.
class LocalService
{
public:
    explicit LocalService(QStringList extraArguments = {});
    ~LocalService();
    LocalService(const LocalService &) = delete;
    LocalService &operator=(const LocalService &) = delete;

    // Starts the service and waits until it serves. False (with its output as a warning)
    // when it exits or stays silent instead.
    bool start();
    // Starts it again on the port of its last run (killing it first if it still runs), as a
    // service that went away and came back to the same address: the client, pointed there all
    // along, needs to be told nothing.
    bool startOnSamePort();
    // Ends it the hard way, as a crash or a power-off would: nothing gets a chance to flush.
    void kill();

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString host() const { return m_host; }     // "127.0.0.1:PORT" of the current run
    QString caFile() const { return m_caFile; } // the CA certificate to trust
    QString dataDir() const { return m_dataDir.path(); }

private:
    bool startListening(const QString &address);

    QStringList m_extraArguments;
    QTemporaryDir m_dataDir;
    QProcess m_process;
    QString m_host;
    QString m_caFile;
};

// Points the client library at the service: its host setting and its CA, as `--host` and
// `--ca-file` would.
void useLocalService(const LocalService &service);
