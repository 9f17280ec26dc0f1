#pragma once
// Protected values as earlier versions stored them, for the tests that they are still read.
#include <QByteArray>
#include <QString>

#include <sodium.h>

namespace legacy {

// "enc:" + Base64 of a value sealed under a key from the machine's identity alone.
inline QString Stored(const QByteArray& identity, const QByteArray& plain)
{
    const char context[] = "quorvane machine-scope protection v1";
    unsigned char key[crypto_secretbox_KEYBYTES];
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char*>(identity.constData()),
                       size_t(identity.size()), reinterpret_cast<const unsigned char*>(context), sizeof context - 1);
    QByteArray sealed(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key);
    return QStringLiteral("enc:") + QString::fromLatin1(sealed.toBase64());
}

} // namespace legacy
