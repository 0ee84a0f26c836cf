#pragma once

#include <QByteArray>
#include <QString>

// A throw-away certificate authority and one server certificate signed by it, all as PEM.
// The leaf is valid for https://127.0.0.1 and https://localhost, so a client that trusts only
// the CA can talk to a local server with full peer verification.
struct TlsIdentity
{
    QByteArray caCertPem;
    QByteArray certPem; // the server's leaf certificate
    QByteArray keyPem;  // the leaf's private key, PKCS#8, unencrypted: keep it out of logs

    bool isValid() const { return !caCertPem.isEmpty() && !certPem.isEmpty() && !keyPem.isEmpty(); }
};

// Deliberately free of any test framework: the local service reuses it to mint its own CA on
// first start.
class CertificateFactory
{
public:
    // Keys are ECDSA P-256. The leaf is valid from an hour ago (tolerates small clock skew) for
    // ten years. Returns an invalid identity if OpenSSL fails; the reason goes to qWarning.
    static TlsIdentity create(const QString &caCommonName = QStringLiteral("Murvo Test CA"));

    // Writes only the CA certificate (never the key) to path, atomically.
    static bool writeCaFile(const TlsIdentity &identity, const QString &path);
};
