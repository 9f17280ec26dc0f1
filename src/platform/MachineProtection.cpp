/*
 * Seals and opens byte strings with libsodium secretbox under a key derived on this machine.
 * Protect derives the key from the secret file and the machine identity (or the test override),
 * seals it with a fresh random nonce and returns the nonce followed by the MAC and ciphertext.
 * Unprotect tries that key first and then the legacy key made from the identity alone, and returns
 * the first result that authenticates. Every derived key and the secret read from disk are wiped
 * with sodium_memzero once used, and each failure leaves its reason in the optional error string.
 */
#include "platform/MachineProtection.h"

#include <QFile>

#include <sodium.h>

#include <array>

namespace platform {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

constexpr char kLegacyContext[] = "quorvane machine-scope protection v1";
constexpr char kContext[] = "quorvane machine-scope protection v2";
// The secret must be at least 32 bytes, even where BLAKE2b would accept a shorter key, and no
// longer than the longest key BLAKE2b takes.
constexpr qsizetype kSecretMin = crypto_generichash_KEYBYTES_MIN < 32 ? 32 : crypto_generichash_KEYBYTES_MIN;
constexpr qsizetype kSecretMax = crypto_generichash_KEYBYTES_MAX;
constexpr char kLetIn[] = "a user is let in with: usermod -aG quorvane USER";

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

std::optional<QByteArray> ReadMachineId(QString* error)
{
    // The first of the two files that opens and holds non-blank text wins; an empty or unreadable
    // file falls through to the next one.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            // Trimming drops the trailing newline, so the same identity hashes the same way
            // whichever file it came from.
            const QByteArray id = f.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    SetError(error, QStringLiteral("the machine identity cannot be read from /etc/machine-id"));
    return std::nullopt;
}

std::optional<QByteArray> ReadSecret(QString* error)
{
    const QString path = MachineProtection::SecretFile();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("the machine secret %1 cannot be read: %2 (%3)")
                            .arg(path, f.errorString(), QLatin1String(kLetIn)));
        return std::nullopt;
    }
    // Asking for one byte more than the maximum lets an oversized file show up as too long instead
    // of being silently cut to a valid size.
    QByteArray secret = f.read(kSecretMax + 1);
    if (secret.size() < kSecretMin || secret.size() > kSecretMax) {
        // Bytes of a rejected secret are wiped before the buffer is dropped, as an accepted secret
        // is in MachineKey.
        sodium_memzero(secret.data(), size_t(secret.size()));
        SetError(error, QStringLiteral("the machine secret %1 is damaged (%2 bytes)").arg(path).arg(secret.size()));
        return std::nullopt;
    }
    return secret;
}

bool StartSodium(QString* error)
{
    // A negative result is the only failure; a repeated call on an already started library
    // succeeds, so each key derivation may call this.
    if (sodium_init() < 0) {
        SetError(error, QStringLiteral("libsodium cannot start"));
        return false;
    }
    return true;
}

// BLAKE2b of `message` keyed with `key`.
std::optional<Key> Hash(const QByteArray& message, const unsigned char* key, size_t keySize, QString* error)
{
    Key out{};
    // The digest is exactly the secretbox key size, so it is used as the key with no further step.
    if (crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(message.constData()),
                           static_cast<unsigned long long>(message.size()), key, keySize)
        != 0) {
        SetError(error, QStringLiteral("the machine key cannot be derived"));
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> Identity(const QByteArray& override, QString* error)
{
    // Any non-empty override replaces the machine identity entirely; the identity files are then
    // not read.
    return override.isEmpty() ? ReadMachineId(error) : override;
}

// The key of this version: the secret keys a hash of the machine's identity.
std::optional<Key> MachineKey(const QByteArray& override, QString* error)
{
    if (!StartSodium(error))
        return std::nullopt;
    const auto identity = Identity(override, error);
    if (!identity)
        return std::nullopt;
    auto secret = ReadSecret(error);
    if (!secret)
        return std::nullopt;
    // The identity followed by the context text is hashed under the secret, so changing the
    // secret, the identity or the context gives an unrelated key.
    auto key = Hash(*identity + QByteArray(kContext), reinterpret_cast<const unsigned char*>(secret->constData()),
                    size_t(secret->size()), error);
    sodium_memzero(secret->data(), size_t(secret->size()));
    return key;
}

// The key of earlier versions, from the machine's identity alone: read, never written.
std::optional<Key> LegacyKey(const QByteArray& override, QString* error)
{
    if (!StartSodium(error))
        return std::nullopt;
    const auto identity = Identity(override, error);
    if (!identity)
        return std::nullopt;
    // Here the roles are swapped: the context text is the key and the identity the message; sizeof
    // minus one leaves out the terminating NUL.
    return Hash(*identity, reinterpret_cast<const unsigned char*>(kLegacyContext), sizeof kLegacyContext - 1, error);
}

// Expects at least nonce plus MAC bytes, which Unprotect checks first. The key is wiped whatever
// the outcome, so a caller cannot reuse it after this call.
std::optional<QByteArray> Open(const QByteArray& sealed, Key& key)
{
    constexpr auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    // The plain text is the sealed size less the nonce and the MAC; for example, 40 sealed bytes
    // open to 0 plain bytes.
    QByteArray plain(sealed.size() - overhead, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(sealed.size()
                                                                              - crypto_secretbox_NONCEBYTES),
                                              nonce, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        return std::nullopt;
    return plain;
}

} // namespace

QString MachineProtection::SecretFile()
{
    const QString path = qEnvironmentVariable("QUORVANE_SECRET");
    return path.isEmpty() ? QString::fromLatin1(kSecretFile) : path;
}

QByteArray& MachineProtection::Override()
{
    // One process-wide identity, empty until a test sets it.
    static QByteArray identity;
    return identity;
}

void MachineProtection::SetMachineIdentity(const QByteArray& identity)
{
    Override() = identity;
}

std::optional<QByteArray> MachineProtection::Protect(const QByteArray& plain, QString* error)
{
    auto key = MachineKey(Override(), error);
    if (!key)
        return std::nullopt;
    QByteArray sealed(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(),
                      '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    // Each call draws a new random nonce, so sealing the same plain text twice gives different
    // bytes.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce, key->data());
    sodium_memzero(key->data(), key->size());
    return sealed;
}

std::optional<QByteArray> MachineProtection::Unprotect(const QByteArray& sealed, QString* error)
{
    constexpr auto overhead = static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    // Anything shorter than nonce plus MAC cannot be a sealed value, and this check keeps Open's
    // size arithmetic from going negative.
    if (sealed.size() < overhead) {
        SetError(error, QStringLiteral("the protected value is too short"));
        return std::nullopt;
    }
    // The current key's error is collected on its own, so a later legacy failure cannot hide why
    // the secret was unusable.
    QString secretError;
    if (auto key = MachineKey(Override(), &secretError))
        if (auto plain = Open(sealed, *key))
            return plain;
    if (auto key = LegacyKey(Override(), error))
        if (auto plain = Open(sealed, *key))
            return plain;
    // When the current key could not be derived, its reason is reported. Otherwise both keys were
    // made but neither authenticated the bytes, and the generic message is given.
    SetError(error, secretError.isEmpty()
                        ? QStringLiteral("the value was not protected on this machine or is damaged")
                        : secretError);
    return std::nullopt;
}

} // namespace platform
