#include "service/Copies.h"

#include "platform/Cp1252.h"

#include <QtGlobal>
#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {

constexpr std::string_view kMask = "********";

bool NameEnds(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

// Reads the markup of one text, tag by tag, in a single pass: comments, CDATA sections, processing
// instructions and declarations are passed over whole, quoted attribute values are read through.
class TagScanner {
public:
    explicit TagScanner(std::string_view text) : text_(text) {}

    enum class Kind { Open, Close, Other, End };
    struct Tag {
        Kind kind = Kind::End;
        std::string_view name;
        size_t begin = 0;    // at its "<"
        size_t end = 0;      // past its ">" (of a comment and the like: the end of the text when it never closes)
        bool empty = false;  // an open tag written "<name/>"
    };

    Tag Next()
    {
        Tag tag;
        const size_t open = text_.find('<', at_);
        if (open == std::string_view::npos) {
            at_ = text_.size();
            return tag;
        }
        tag.begin = open;
        const std::string_view rest = text_.substr(open);
        if (rest.starts_with("<!--"))
            return Skip(tag, open + 4, "-->");
        if (rest.starts_with("<![CDATA["))
            return Skip(tag, open + 9, "]]>");
        if (rest.starts_with("<?"))
            return Skip(tag, open + 2, "?>");
        if (rest.starts_with("<!"))
            return Skip(tag, open + 2, ">");
        const bool close = rest.starts_with("</");
        const size_t nameStart = open + (close ? 2 : 1);
        size_t nameEnd = nameStart;
        while (nameEnd < text_.size() && !NameEnds(text_[nameEnd]))
            ++nameEnd;
        tag.kind = close ? Kind::Close : Kind::Open;
        tag.name = text_.substr(nameStart, nameEnd - nameStart);
        char quote = 0;
        size_t i = nameEnd;
        for (; i < text_.size(); ++i) {
            const char c = text_[i];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        at_ = text_.size();
        if (i == text_.size())
            return {}; // a tag cut off by the end of the text is none
        tag.empty = !close && i > nameEnd && text_[i - 1] == '/';
        at_ = tag.end = i + 1;
        return tag;
    }

private:
    Tag Skip(Tag tag, size_t from, std::string_view terminator)
    {
        const size_t found = text_.find(terminator, std::min(from, text_.size()));
        tag.kind = Kind::Other;
        at_ = tag.end = found == std::string_view::npos ? text_.size() : found + terminator.size();
        return tag;
    }

    std::string_view text_;
    size_t at_ = 0;
};

bool PasswordElement(std::string_view name, std::string_view argument)
{
    return name == kWssePasswordElement || name == argument;
}

// Whether the text holds an opening tag of either name at all (a fast look before the scan).
bool MayHoldPasswordElement(std::string_view text, std::string_view argument)
{
    for (const std::string& open : {"<" + std::string(kWssePasswordElement), "<" + std::string(argument)}) {
        if (::memmem(text.data(), text.size(), open.data(), open.size()) != nullptr)
            return true;
    }
    return false;
}

} // namespace

std::string_view PasswordArgument(std::string_view operation)
{
    return operation == "sendMedicamentos" || operation == "sendCancelacTransaccParcial" ? "arg2" : "arg1";
}

std::vector<TextRange> PasswordContents(std::string_view text, std::string_view operation)
{
    std::vector<TextRange> contents;
    const std::string_view argument = PasswordArgument(operation);
    if (!MayHoldPasswordElement(text, argument))
        return contents;
    TagScanner scanner(text);
    std::string_view masking; // the name of the element whose content is being passed over
    size_t contentStart = 0;
    int depth = 0;            // elements of that name open inside it
    for (TagScanner::Tag tag = scanner.Next(); tag.kind != TagScanner::Kind::End; tag = scanner.Next()) {
        if (masking.empty()) {
            if (tag.kind == TagScanner::Kind::Open && !tag.empty && PasswordElement(tag.name, argument)) {
                masking = tag.name;
                contentStart = tag.end;
                depth = 0;
            }
        } else if (tag.name == masking && tag.kind == TagScanner::Kind::Open && !tag.empty) {
            ++depth;
        } else if (tag.name == masking && tag.kind == TagScanner::Kind::Close) {
            if (depth > 0) {
                --depth;
                continue;
            }
            contents.push_back({contentStart, tag.begin});
            masking = {};
        }
    }
    // An element left open runs to the end of the text.
    if (!masking.empty())
        contents.push_back({contentStart, text.size()});
    return contents;
}

void AppendMasked(std::string& out, std::string_view text, const std::vector<TextRange>& contents)
{
    size_t from = 0;
    for (const TextRange& content : contents) {
        out.append(text.substr(from, content.begin - from));
        out.append(kMask);
        from = content.end;
    }
    out.append(text.substr(from));
}

std::string MaskPasswords(std::string_view text, std::string_view operation)
{
    std::string masked;
    AppendMasked(masked, text, PasswordContents(text, operation));
    return masked;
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
