#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

// The service's TLS identity, kept in <data>/tls: the CA certificate that clients are told to
// trust, and the server certificate with its key. Made on first start; the CA's own key is
// thrown away at once, so nothing on disk can sign another certificate.
struct TlsFiles
{
    QString caFile;
    QSslCertificate certificate;
    QSslKey key;

    // Reuses what is on disk when it is complete and still valid, otherwise makes a new
    // identity. Nothing on failure; the reason goes to qWarning (never key material).
    static std::optional<TlsFiles> loadOrCreate(const QString &dataDir);
};
