#pragma once
#include "service/Account.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace service {

// The request text as copied to disk: the content of wsse:Password and of the body's
// password argument (arg2 for sendMedicamentos and sendCancelacTransaccParcial, arg1
// for every other operation) each become eight asterisks.
std::string MaskPasswords(std::string_view cXml, std::string_view operation);

// The text with every occurrence of the account's two passwords, as given and as written into a
// request (XML-escaped), replaced by eight asterisks. For every copy, replies included: a reply
// may echo the request.
std::string MaskSecrets(std::string text, const ServiceAccount& account);

// Replaces folder/name with the text in Windows-1252 followed by one 0x1A byte, readable by the
// owner and group only (0640). Our own plain file under the name is written over in place; anything
// else there (a symbolic link, a pipe, a file with other links or of another user) is never
// followed nor written through: a new file made beside it is renamed over the name.
// False when the file could not be written: the failure and its cause are logged (stderr), and
// callers go on, the copy being a record only.
bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text);

// The copies of one set of service objects, written as WriteCopy writes them, each file kept open from
// one request to the next: a batch rewrites its copy with a look at the name and a write, instead of an
// open, a check and a close at every request. Every write still checks that the name holds the file kept
// open, our own plain file linked once; when it does not, the file kept is let go and the copy written
// as WriteCopy writes it.
class CopyFiles {
public:
    CopyFiles() = default;
    ~CopyFiles();
    CopyFiles(const CopyFiles&) = delete;
    CopyFiles& operator=(const CopyFiles&) = delete;

    bool Write(const std::filesystem::path& folder, std::string_view name, std::string_view text);

private:
    struct Kept {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };
    bool Rewrite(const std::string& target, Kept& kept, std::string_view bytes, std::string& why);
    std::map<std::string, Kept> kept_;
};

} // namespace service
