#include "service/Copies.h"

#include "platform/Cp1252.h"
#include "service/RequestText.h"

#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {

constexpr std::string_view kMask = "********";

// Replaces the content of the first element that opens with `openPrefix` (up to its ">")
// and closes with `close`.
void MaskElement(std::string& text, std::string_view openPrefix, std::string_view close)
{
    const size_t open = text.find(openPrefix);
    if (open == std::string::npos)
        return;
    const size_t contentStart = openPrefix.back() == '>' ? open + openPrefix.size() - 1
                                                         : text.find('>', open + openPrefix.size());
    if (contentStart == std::string::npos || text[contentStart - 1] == '/')
        return;
    const size_t end = text.find(close, contentStart + 1);
    if (end == std::string::npos)
        return;
    text.replace(contentStart + 1, end - contentStart - 1, kMask);
}

} // namespace

std::string MaskPasswords(std::string_view cXml, std::string_view operation)
{
    std::string text(cXml);
    MaskElement(text, "<wsse:Password", "</wsse:Password>");
    const bool passwordInArg2 = operation == "sendMedicamentos" || operation == "sendCancelacTransaccParcial";
    if (passwordInArg2)
        MaskElement(text, "<arg2>", "</arg2>");
    else
        MaskElement(text, "<arg1>", "</arg1>");
    return text;
}

std::string MaskSecrets(std::string text, const ServiceAccount& account)
{
    for (const std::string* secret : {&account.cPassword, &account.cWssePassword}) {
        if (secret->empty())
            continue;
        const std::string escaped = XmlEscape(*secret);
        for (const std::string& form : {*secret, escaped}) {
            for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + kMask.size()))
                text.replace(at, form.size(), kMask);
            if (escaped == *secret)
                break;
        }
    }
    return text;
}

namespace {

// Writes the bytes from the start of the file.
bool WriteAll(int fd, std::string_view bytes)
{
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written, off_t(written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

constexpr mode_t kCopyMode = 0640;

// The user the copies must belong to, asked once: the programs never change their user, and a batch
// writes a copy at every request.
uid_t EffectiveUser()
{
    static const uid_t user = ::geteuid();
    return user;
}

// The failed step and the system's reason, for the log.
std::string Why(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

bool Ours(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == EffectiveUser() && st.st_nlink == 1;
}

// Writes the bytes over the start of our own plain file, open as fd, and cuts what is left of a longer
// old text (cutting costs a metadata update even when the size stays). False with the reason.
bool WriteOver(int fd, const struct stat& st, std::string_view bytes, std::string& why)
{
    if ((st.st_mode & 07777 & ~kCopyMode) != 0 && ::fchmod(fd, kCopyMode) != 0)
        why = Why("chmod");
    else if (!WriteAll(fd, bytes))
        why = Why("write");
    else if (st.st_size > off_t(bytes.size()) && ::ftruncate(fd, off_t(bytes.size())) != 0)
        why = Why("truncate");
    else
        return true;
    return false;
}

// Opens the name for writing over it in place, when it holds our own plain file: -1 when it holds
// anything else (a link, a file linked elsewhere, another user's file) or nothing.
int OpenOurs(const std::filesystem::path& target, struct stat& st)
{
    // O_NOFOLLOW: a planted symbolic link is not opened; O_NONBLOCK: nor is a planted pipe waited on.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !Ours(st)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes over our own plain file in place (the common case: no new file, no rename). False, having
// written nothing, when the name holds anything else.
bool WriteInPlace(const std::filesystem::path& target, std::string_view bytes, bool& written, std::string& why)
{
    struct stat st {};
    const int fd = OpenOurs(target, st);
    if (fd < 0)
        return false;
    written = WriteOver(fd, st, bytes, why);
    if (::close(fd) != 0 && written) {
        why = Why("close");
        written = false;
    }
    return true;
}

// A new file beside the name, renamed over it: whatever stood under the name is replaced, not followed.
bool ReplaceWithNewFile(const std::filesystem::path& target, std::string_view bytes, std::string& why)
{
    std::string temporary = target.string();
    temporary.insert(temporary.size() - target.filename().string().size(), ".");
    temporary += ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        why = Why("create");
        return false;
    }
    if (::fchmod(fd, kCopyMode) != 0)
        why = Why("chmod");
    else if (!WriteAll(fd, bytes))
        why = Why("write");
    if (::close(fd) != 0 && why.empty())
        why = Why("close");
    if (why.empty() && ::rename(temporary.c_str(), target.c_str()) != 0)
        why = Why("rename");
    if (!why.empty())
        ::unlink(temporary.c_str());
    return why.empty();
}

std::string CopyBytes(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() + 1); // the end byte fits: a large reply is not copied twice over
    platform::AppendUtf8AsCp1252(bytes, text);
    bytes += '\x1A';
    return bytes;
}

bool Logged(const std::filesystem::path& target, bool written, const std::string& why)
{
    if (!written)
        qWarning("Copy %s not written: %s", target.c_str(), why.c_str());
    return written;
}

} // namespace

bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text)
{
    if (name.empty())
        return false;
    const std::filesystem::path target = folder / std::filesystem::path(std::string(name));
    const std::string bytes = CopyBytes(text);
    std::string why;
    bool written = false;
    if (!WriteInPlace(target, bytes, written, why))
        written = ReplaceWithNewFile(target, bytes, why);
    return Logged(target, written, why);
}

CopyFiles::~CopyFiles()
{
    for (const auto& [target, kept] : kept_)
        ::close(kept.fd);
}

bool CopyFiles::Write(const std::filesystem::path& folder, std::string_view name, std::string_view text)
{
    if (name.empty())
        return false;
    const std::filesystem::path target = folder / std::filesystem::path(std::string(name));
    const std::string bytes = CopyBytes(text);
    std::string why;
    const auto at = kept_.find(target.string());
    if (at != kept_.end()) {
        if (Rewrite(at->first, at->second, bytes, why))
            return true;
        ::close(at->second.fd);
        kept_.erase(at);
        if (!why.empty())
            return Logged(target, false, why);
    }
    struct stat st {};
    const int fd = OpenOurs(target, st);
    if (fd < 0)
        return Logged(target, ReplaceWithNewFile(target, bytes, why), why);
    if (!WriteOver(fd, st, bytes, why)) {
        ::close(fd);
        return Logged(target, false, why);
    }
    kept_[target.string()] = {fd, st.st_dev, st.st_ino};
    return true;
}

// Writes over the file kept open when the name still holds it, as our own plain file linked once. False
// with no reason when it does not (the caller writes the copy anew), with the reason when a write failed.
bool CopyFiles::Rewrite(const std::string& target, Kept& kept, std::string_view bytes, std::string& why)
{
    struct stat st {};
    if (::fstatat(AT_FDCWD, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != kept.device
        || st.st_ino != kept.inode || !Ours(st))
        return false;
    return WriteOver(kept.fd, st, bytes, why);
}

} // namespace service
