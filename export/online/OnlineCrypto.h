#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// The hashes and the token decoding of the authority's interface description, through OpenSSL.
namespace online::crypto {

// Upper-case hexadecimal digests.
QByteArray sha512Hex(const QByteArray &data);
QByteArray sha3_512Hex(const QByteArray &data);

// The user block's passwordHash: SHA-512 of the password, upper case.
QString passwordHash(const QString &password);

// One invoice as it enters the signature: the operation literal and the base64 text exactly as
// it stands in the request.
struct SignedInvoice {
    QString operation;
    QByteArray base64Data;
};

// The request signature: SHA3-512 (upper case) of the request id, the UTC timestamp as
// yyyyMMddHHmmss and the signature key, followed for manageInvoice by the upper-case SHA3-512
// of each invoice's operation and base64 data in index order.
QString requestSignature(const QString &requestId, const QDateTime &timestamp, const QString &signatureKey,
                         const QVector<SignedInvoice> &invoices = {});

// AES-128 in ECB mode with PKCS#7 padding. The key must be 16 bytes. Returns false when the
// data cannot be decrypted with the key (wrong key, damaged data).
bool aes128EcbDecrypt(const QByteArray &key, const QByteArray &cipher, QByteArray *plain);
bool aes128EcbEncrypt(const QByteArray &key, const QByteArray &plain, QByteArray *cipher);

} // namespace online::crypto
