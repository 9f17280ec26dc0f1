#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Protection of secrets in machine scope: any user of this machine can unprotect what it protected,
// another machine cannot. Authenticated encryption (libsodium secretbox) under a key derived from the
// machine's identity (/etc/machine-id).
class MachineProtection {
public:
    // The protected bytes (nonce followed by the sealed text); nullopt with *error set when the machine
    // identity cannot be read or the library cannot start.
    static std::optional<QByteArray> Protect(const QByteArray& plain, QString* error = nullptr);
    // The plain bytes; nullopt when the bytes were not protected on this machine or are damaged.
    static std::optional<QByteArray> Unprotect(const QByteArray& sealed, QString* error = nullptr);

    // Tests stand in another machine's identity; an empty identity returns to the machine's own.
    static void SetMachineIdentity(const QByteArray& identity);

private:
    static QByteArray& Override();
};

} // namespace platform
