#include "http/tls_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "certificate_factory.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    // Permissions go on before the content, so the key is never readable by others, not even
    // for the moment between write and chmod.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions)) {
        qWarning("murvo-service: cannot write %s", qPrintable(path));
        return false;
    }
    file.write(content);
    return file.commit();
}

std::optional<TlsFiles> load(const QDir &dir)
{
    const QString caFile = dir.filePath(QStringLiteral("ca.pem"));
    const QSslCertificate ca(readAll(caFile), QSsl::Pem);
    const QSslCertificate certificate(readAll(dir.filePath(QStringLiteral("server.pem"))), QSsl::Pem);
    const QSslKey key(readAll(dir.filePath(QStringLiteral("server.key"))), QSsl::Ec, QSsl::Pem);
    if (ca.isNull() || certificate.isNull() || key.isNull())
        return std::nullopt;
    // Renew a month early rather than fail on the day.
    if (certificate.expiryDate() < QDateTime::currentDateTimeUtc().addDays(30))
        return std::nullopt;
    if (certificate.issuerInfo(QSslCertificate::CommonName) != ca.subjectInfo(QSslCertificate::CommonName))
        return std::nullopt;
    return TlsFiles{caFile, certificate, key};
}

} // namespace

std::optional<TlsFiles> TlsFiles::loadOrCreate(const QString &dataDir)
{
    QDir dir(dataDir);
    if (!dir.mkpath(QStringLiteral("tls")) || !dir.cd(QStringLiteral("tls"))) {
        qWarning("murvo-service: cannot create %s/tls", qPrintable(dataDir));
        return std::nullopt;
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    if (std::optional<TlsFiles> existing = load(dir))
        return existing;

    const TlsIdentity identity =
        CertificateFactory::create(QStringLiteral("Murvo Local Service CA"));
    if (!identity.isValid())
        return std::nullopt;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto everyone = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The key first and the CA last: a start interrupted half-way leaves no CA file that
    // matches nothing, and the next start simply makes a fresh set.
    if (!writeFile(dir.filePath(QStringLiteral("server.key")), identity.keyPem, ownerOnly)
        || !writeFile(dir.filePath(QStringLiteral("server.pem")), identity.certPem, everyone)
        || !writeFile(dir.filePath(QStringLiteral("ca.pem")), identity.caCertPem, everyone))
        return std::nullopt;
    return load(dir);
}
