/*
 * Wraps OpenSSL's one-shot digest and EVP cipher calls to provide the hex digests, the password
 * hash, the request signature and AES-128-ECB encryption and decryption. Every digest goes through
 * digestHex, which returns upper-case hex. The signature first hashes each invoice's operation and
 * base64 text, then appends those hex strings after the request id, the UTC timestamp and the
 * signature key, and hashes the whole. Encryption and decryption share one routine that differs
 * only in its direction flag.
 */
#include "export/online/OnlineCrypto.h"

#include <openssl/evp.h>

#include <memory>

namespace online::crypto {

namespace {

struct CipherFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Throws std::runtime_error when OpenSSL reports failure. The hex text is twice the digest length:
// SHA-512's 64 bytes become 128 characters.
QByteArray digestHex(const EVP_MD *md, const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(data.constData(), size_t(data.size()), digest, &length, md, nullptr))
        throw std::runtime_error("message digest failed");
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper();
}

// Returns false, leaving *out untouched, for any key that is not 16 bytes or for any OpenSSL
// failure. ECB takes no IV, so nullptr is passed for it.
bool aes128Ecb(bool encrypt, const QByteArray &key, const QByteArray &in, QByteArray *out)
{
    if (key.size() != 16)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    if (!ctx || !EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0))
        return false;
    // The output buffer is one block larger than the input because padding on encryption can add a
    // whole 16-byte block: 32 bytes of plaintext become 48. It is then cut to what was actually
    // written.
    QByteArray result(in.size() + 16, Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(result.data());
    int written = 0, last = 0;
    if (!EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(in.constData()),
                          int(in.size()))
        || !EVP_CipherFinal_ex(ctx.get(), dst + written, &last))
        return false;
    result.truncate(written + last);
    *out = result;
    return true;
}

} // namespace

QByteArray sha512Hex(const QByteArray &data)
{
    return digestHex(EVP_sha512(), data);
}

QByteArray sha3_512Hex(const QByteArray &data)
{
    return digestHex(EVP_sha3_512(), data);
}

QString passwordHash(const QString &password)
{
    return QString::fromLatin1(sha512Hex(password.toUtf8()));
}

QString requestSignature(const QString &requestId, const QDateTime &timestamp, const QString &signatureKey,
                         const QVector<SignedInvoice> &invoices)
{
    // The timestamp here has seconds only, while the request header carries milliseconds. Both
    // come from the same QDateTime.
    QByteArray base = requestId.toUtf8() + timestamp.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                      + signatureKey.toUtf8();
    for (const SignedInvoice &invoice : invoices)
        base += sha3_512Hex(invoice.operation.toUtf8() + invoice.base64Data);
    return QString::fromLatin1(sha3_512Hex(base));
}

bool aes128EcbDecrypt(const QByteArray &key, const QByteArray &cipher, QByteArray *plain)
{
    return aes128Ecb(false, key, cipher, plain);
}

bool aes128EcbEncrypt(const QByteArray &key, const QByteArray &plain, QByteArray *cipher)
{
    return aes128Ecb(true, key, plain, cipher);
}

} // namespace online::crypto
