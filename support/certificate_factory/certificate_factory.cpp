/*
 * Mints a certificate authority and a localhost server certificate in memory with OpenSSL, and can
 * save the CA certificate to disk. Both certificates go through the same steps: key, base fields,
 * issuer, extensions, and the signature last. Helpers report failure by throwing through check,
 * and create turns that into an empty identity. OpenSSL objects are held in owning pointers, so a
 * throw halfway frees what was already made.
 */
#include "certificate_factory.h"

#include <QDebug>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace {

// The free function is part of the type, so the pointers need no deleter passed at construction.
template<auto Free>
struct Deleter
{
    template<typename T>
    void operator()(T *p) const { Free(p); }
};

using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

// Slightly over ten years, so the leaf outlives any CI checkout of this tree.
constexpr int validityDays = 3653;

// Thrown inside create() only, so each OpenSSL call is one checked line instead of a ladder
// of ifs; the text names the step, never any key material.
struct OpenSslFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void check(bool ok, const char *step)
{
    if (ok)
        return;
    QByteArray detail;
    // Reading an error also removes it, so the loop empties this thread's queue and the next
    // failure does not report old entries.
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        detail += QByteArray("; ") + text;
    }
    throw OpenSslFailure(QByteArray(step + detail).toStdString());
}

PKeyPtr generateKey()
{
    PKeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "generating an EC P-256 key");
    return key;
}

// Some values are computed from the certificates in the context: "hash" needs the subject's public
// key to be set, and "keyid" reads the issuer's subject key identifier.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    ExtensionPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    check(ext != nullptr, OBJ_nid2sn(nid));
    // X509_add_ext stores a copy, so ext still owns and frees the original.
    check(X509_add_ext(cert, ext.get(), -1) == 1, "adding an extension");
}

// Everything but extensions and the signature: version, serial, validity, subject, key.
X509Ptr newCertificate(EVP_PKEY *key, const QString &commonName)
{
    X509Ptr cert(X509_new());
    check(cert != nullptr, "allocating a certificate");
    check(X509_set_version(cert.get(), X509_VERSION_3) == 1, "setting the version");

    // Random serials keep certificates from separate runs distinguishable to anything that
    // caches by issuer + serial.
    BignumPtr serial(BN_new());
    check(serial != nullptr, "allocating the serial");
    // 63 bits keep the serial positive and within eight bytes.
    check(BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1, "drawing the serial");
    check(BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) != nullptr,
          "setting the serial");

    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "setting notBefore");
    // A null base time means now, so the validity counts from the moment of the call.
    check(X509_time_adj_ex(X509_getm_notAfter(cert.get()), validityDays, 0, nullptr) != nullptr,
          "setting notAfter");

    const QByteArray cn = commonName.toUtf8();
    // Points into the certificate, which keeps ownership; it must not be freed here.
    X509_NAME *subject = X509_get_subject_name(cert.get());
    check(X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char *>(cn.constData()),
                                     int(cn.size()), -1, 0) == 1,
          "setting the common name");
    // The certificate takes its own reference, so the caller's key pointer stays responsible for
    // its own.
    check(X509_set_pubkey(cert.get(), key) == 1, "setting the public key");
    return cert;
}

void sign(X509 *cert, EVP_PKEY *issuerKey)
{
    // The signature covers all fields and extensions, so nothing may be changed after this.
    // X509_sign returns the signature length, hence the test for more than 0.
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signing the certificate");
}

QByteArray takeBio(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO; this constructor copies them, so the result outlives it.
    return QByteArray(data, qsizetype(size));
}

QByteArray certificatePem(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    check(bio != nullptr && PEM_write_bio_X509(bio.get(), cert) == 1, "encoding a certificate");
    return takeBio(bio.get());
}

QByteArray privateKeyPem(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // The null cipher is what makes the output unencrypted.
    check(bio != nullptr
              && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "encoding the private key");
    return takeBio(bio.get());
}

} // namespace

TlsIdentity CertificateFactory::create(const QString &caCommonName)
{
    // Drops errors left by earlier OpenSSL use on this thread, which would otherwise show up in
    // our message.
    ERR_clear_error();
    try {
        PKeyPtr caKey = generateKey();
        X509Ptr ca = newCertificate(caKey.get(), caCommonName);
        // Issuer equal to subject, together with signing by its own key, makes the CA self-signed.
        check(X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) == 1,
              "setting the CA issuer");
        // pathlen:0 lets this CA sign end certificates but no further CAs.
        addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // Must be added before the leaf is built, whose authority key identifier is copied from
        // it.
        addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        sign(ca.get(), caKey.get());

        PKeyPtr leafKey = generateKey();
        X509Ptr leaf = newCertificate(leafKey.get(), QStringLiteral("localhost"));
        check(X509_set_issuer_name(leaf.get(), X509_get_subject_name(ca.get())) == 1,
              "setting the leaf issuer");
        addExtension(leaf.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
        addExtension(leaf.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
        addExtension(leaf.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        // Clients match an address against IP entries and a host name against DNS entries, so both
        // forms are needed.
        addExtension(leaf.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(leaf.get(), ca.get(), NID_subject_key_identifier, "hash");
        addExtension(leaf.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
        sign(leaf.get(), caKey.get());

        // The CA key is not returned and is freed on leaving this block, so nothing more can be
        // signed by this CA; another call makes a new one.
        return TlsIdentity{certificatePem(ca.get()), certificatePem(leaf.get()),
                           privateKeyPem(leafKey.get())};
    } catch (const OpenSslFailure &failure) {
        qWarning("CertificateFactory: %s", failure.what());
        ERR_clear_error();
        return {};
    }
}

bool CertificateFactory::writeCaFile(const TlsIdentity &identity, const QString &path)
{
    if (identity.caCertPem.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "CertificateFactory: cannot write" << path << file.errorString();
        return false;
    }
    // The result can go unchecked because QSaveFile remembers a write error and commit then
    // returns false, leaving a previous file at path untouched.
    file.write(identity.caCertPem);
    return file.commit();
}
