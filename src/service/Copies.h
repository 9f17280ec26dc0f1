#pragma once
#include "service/Account.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace service {

// The argument element that carries the pharmacy's password: arg2 for sendMedicamentos and
// sendCancelacTransaccParcial, arg1 for every other operation.
std::string_view PasswordArgument(std::string_view operation);

// Where a content stands in a text: [begin, end).
struct TextRange {
    size_t begin = 0;
    size_t end = 0;
};

// The contents of the password elements of a request or of a reply to it: every element Password of
// the WS-Security namespace (kWsseNs), whatever prefix or default namespace binds it (a text that
// does not declare wsse reads it as the request does), and every element whose local name is the
// operation's password argument, under any prefix (a comment, CDATA section or attribute value that
// merely holds such a tag is not one). Markup that is not well-formed (an HTML page, a stray "<", a
// quote left open) never hides the elements after it. An element left open runs to the end of the
// text. One pass over the text; none at all when neither local name occurs in it.
std::vector<TextRange> PasswordContents(std::string_view text, std::string_view operation);

// Appends the text to `out` with each of those contents replaced by eight asterisks.
void AppendMasked(std::string& out, std::string_view text, const std::vector<TextRange>& contents);

// The text as its copy keeps it: the contents of its password elements each become eight
// asterisks, every other byte is kept. For a request, the header's password and the password
// argument; for a reply, the elements by those names that echo them.
std::string MaskPasswords(std::string_view text, std::string_view operation);

// Replaces folder/name with the text in Windows-1252 followed by one 0x1A byte, readable by the
// owner and group only (0640). Our own plain file under the name is written over in place, under an
// exclusive lock of the file, so that copies written at once (two runs of bristane) leave one of the
// texts whole; anything else there (a symbolic link, a pipe, a file with other links or of another
// user) is never followed nor written through: a new file made beside it is renamed over the name.
// False when the file could not be written: the failure and its cause are logged (stderr), and
// callers go on, the copy being a record only.
bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text);

// Tests only: a function the next writes of a copy call once half of its bytes are written (an empty
// one: none).
void SetCopyWriteHookForTests(std::function<void()> hook);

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
