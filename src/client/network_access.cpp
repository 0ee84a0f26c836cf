#include "client/network_access.h"

#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>

QNetworkAccessManager &sharedNetwork()
{
    // Lives until exit on the UI thread; all requests and continuations run there.
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

bool trustExtraCaFile(const QString &caFile)
{
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty())
        return false;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Setting any CA list switches off Qt's on-demand loading of the system roots, so the
    // system's are listed explicitly: the extra file adds trust, it never replaces it. Reading
    // the system store costs tens of milliseconds, so it is read once however often this runs.
    static QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &cert : extra) {
        if (!cas.contains(cert))
            cas.append(cert);
    }
    config.setCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
    // Pooled connections keep the trust they were opened with.
    sharedNetwork().clearConnectionCache();
    return true;
}
