// murvo-service: the local HTTPS chat service that Murvo's demo and end-to-end tests run
// against. Prints two machine-readable lines once it serves:
//   murvo-service ca-file <path of the CA certificate to trust>
//   murvo-service listening on <address>:<port>
// and, with --demo, before them:
//   murvo-service demo account <e-mail> / <password>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <variant>

#include "chat_service.h"
#include "demo/demo_data.h"
#include "http/tls_files.h"
#include "service_options.h"
#include "store/secrets.h"

namespace {

void printLine(const QString &line, FILE *stream = stdout)
{
    std::fputs(qPrintable(line + u'\n'), stream);
    std::fflush(stream);
}

QString hostText(const QHostAddress &address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return host + u':' + QString::number(port);
}

// The database holds password hashes and the tls folder a private key: owner only.
bool prepareDataDir(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("murvo-service"));

    const auto parsed = ServiceOptions::parse(QCoreApplication::arguments());
    if (const auto *usage = std::get_if<ServiceOptions::Usage>(&parsed)) {
        printLine(usage->text, usage->error ? stderr : stdout);
        return usage->error ? 2 : 0;
    }
    const ServiceOptions &options = std::get<ServiceOptions>(parsed);

    if (!Secrets::initialize()) {
        printLine(QStringLiteral("murvo-service: libsodium failed to start"), stderr);
        return 1;
    }
    if (!prepareDataDir(options.dataDir)) {
        printLine(QStringLiteral("murvo-service: cannot use data folder ") + options.dataDir, stderr);
        return 1;
    }
    const std::optional<TlsFiles> tls = TlsFiles::loadOrCreate(options.dataDir);
    if (!tls) {
        printLine(QStringLiteral("murvo-service: no TLS identity in ") + options.dataDir, stderr);
        return 1;
    }

    std::unique_ptr<ChatService> service;
    try {
        service = std::make_unique<ChatService>(options);
    } catch (const std::exception &error) {
        printLine(QStringLiteral("murvo-service: ") + QString::fromUtf8(error.what()), stderr);
        return 1;
    }

    const quint16 port = service->listen(*tls, options.address, options.port);
    if (port == 0) {
        printLine(QStringLiteral("murvo-service: cannot listen on ")
                      + hostText(options.address, options.port),
                  stderr);
        return 1;
    }
    if (options.demo)
        printLine(QStringLiteral("murvo-service demo account ") + QLatin1String(DemoData::mainEmail)
                  + QStringLiteral(" / ") + options.demoPassword);
    // The CA line comes first: whoever waits for "listening" has both once it sees that.
    printLine(QStringLiteral("murvo-service ca-file ") + QDir(tls->caFile).absolutePath());
    printLine(QStringLiteral("murvo-service listening on ") + hostText(options.address, port));
    return app.exec();
}
