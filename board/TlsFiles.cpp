// SPDX-License-Identifier: GPL-3.0-or-later
#include "TlsFiles.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace board {

namespace {

std::variant<QByteArray, QString> readFile(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the TLS %1 file \"%2\": %3")
            .arg(QLatin1StringView(what), path, file.errorString());
    // A certificate chain or a key is a few kilobytes; more is no such file.
    return file.read(1 << 20);
}

// Whether the key is the certificate's: Qt says nothing of it until a browser's
// handshake fails, so OpenSSL, which Qt's TLS uses here too, compares them now.
bool keyMatches(const QByteArray& certificatePem, const QByteArray& keyPem)
{
    const auto bio = [](const QByteArray& pem) {
        return std::unique_ptr<BIO, decltype(&BIO_free)>(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                         &BIO_free);
    };
    const auto certificateBio = bio(certificatePem);
    const auto keyBio = bio(keyPem);
    if (!certificateBio || !keyBio)
        return false;
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr), &X509_free);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

QSsl::KeyAlgorithm algorithmOf(const QByteArray& keyPem)
{
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa, QSsl::Dh}) {
        if (!QSslKey(keyPem, algorithm).isNull())
            return algorithm;
    }
    return QSsl::Opaque;
}

} // namespace

std::variant<QSslConfiguration, QString> loadTls(const QString& certificateFile, const QString& keyFile)
{
    const auto certificateRead = readFile(certificateFile, "certificate");
    if (const auto* error = std::get_if<QString>(&certificateRead))
        return *error;
    const auto keyRead = readFile(keyFile, "key");
    if (const auto* error = std::get_if<QString>(&keyRead))
        return *error;
    const QByteArray& certificatePem = std::get<QByteArray>(certificateRead);
    const QByteArray& keyPem = std::get<QByteArray>(keyRead);

    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    if (chain.isEmpty())
        return QStringLiteral("the TLS certificate file \"%1\" holds no certificate (PEM)")
            .arg(certificateFile);
    const QSsl::KeyAlgorithm algorithm = algorithmOf(keyPem);
    if (algorithm == QSsl::Opaque)
        return QStringLiteral("the TLS key file \"%1\" holds no unencrypted private key (PEM)").arg(keyFile);
    if (!keyMatches(certificatePem, keyPem))
        return QStringLiteral("the TLS key \"%1\" is not the key of the certificate \"%2\"")
            .arg(keyFile, certificateFile);

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(QSslKey(keyPem, algorithm));
    // A browser is not asked for a certificate of its own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

} // namespace board
