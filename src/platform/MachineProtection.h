#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Protection of secrets in machine scope: the users let in on this machine can unprotect what it
// protected; another machine, or a user left out, cannot. Authenticated encryption (libsodium secretbox)
// under a key derived from a random secret made at set-up (SecretFile(): readable by root and the group
// the programs' users belong to) and the machine's identity (/etc/machine-id).
// Values protected by earlier versions under a key from the machine's identity alone are still
// unprotected; Protect always uses the secret, so a value rewritten is protected the new way.
class MachineProtection {
public:
    // Where set-up keeps the secret (32 random bytes).
    static constexpr const char* kSecretFile = "/etc/quorvane/machine.secret";

    // The protected bytes (nonce followed by the sealed text); nullopt with *error set when the secret or
    // the machine identity cannot be read or the library cannot start.
    static std::optional<QByteArray> Protect(const QByteArray& plain, QString* error = nullptr);
    // The plain bytes; nullopt with *error set when the bytes were not protected on this machine, are
    // damaged, or need a secret this user cannot read.
    static std::optional<QByteArray> Unprotect(const QByteArray& sealed, QString* error = nullptr);

    // The secret's file: $QUORVANE_SECRET when set (a demo or a test), else kSecretFile.
    static QString SecretFile();

    // Tests stand in another machine's identity; an empty identity returns to the machine's own.
    static void SetMachineIdentity(const QByteArray& identity);

private:
    static QByteArray& Override();
};

} // namespace platform
