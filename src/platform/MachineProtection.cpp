#include "platform/MachineProtection.h"

#include <QFile>

#include <sodium.h>

#include <array>

namespace platform {

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

constexpr char kContext[] = "quorvane machine-scope protection v1";

std::optional<QByteArray> ReadMachineId(QString* error)
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray id = f.readAll().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    if (error)
        *error = QStringLiteral("the machine identity cannot be read from /etc/machine-id");
    return std::nullopt;
}

bool StartSodium(QString* error)
{
    if (sodium_init() < 0) {
        if (error)
            *error = QStringLiteral("libsodium cannot start");
        return false;
    }
    return true;
}

std::optional<Key> DeriveKey(const QByteArray& identity)
{
    Key key{};
    if (crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(identity.constData()),
                           static_cast<unsigned long long>(identity.size()),
                           reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1)
        != 0)
        return std::nullopt;
    return key;
}

std::optional<Key> MachineKey(const QByteArray& override, QString* error)
{
    if (!StartSodium(error))
        return std::nullopt;
    const std::optional<QByteArray> identity = override.isEmpty() ? ReadMachineId(error) : override;
    if (!identity)
        return std::nullopt;
    auto key = DeriveKey(*identity);
    if (!key && error)
        *error = QStringLiteral("the machine key cannot be derived");
    return key;
}

} // namespace

QByteArray& MachineProtection::Override()
{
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
    if (sealed.size() < overhead) {
        if (error)
            *error = QStringLiteral("the protected value is too short");
        return std::nullopt;
    }
    auto key = MachineKey(Override(), error);
    if (!key)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray plain(sealed.size() - overhead, '\0');
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                              nonce + crypto_secretbox_NONCEBYTES,
                                              static_cast<unsigned long long>(sealed.size()
                                                                              - crypto_secretbox_NONCEBYTES),
                                              nonce, key->data());
    sodium_memzero(key->data(), key->size());
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("the value was not protected on this machine or is damaged");
        return std::nullopt;
    }
    return plain;
}

} // namespace platform
