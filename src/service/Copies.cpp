#include "service/Copies.h"

#include "platform/Cp1252.h"
#include "service/RequestText.h"

#include <QtGlobal>
#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {

constexpr std::string_view kMask = "********";
constexpr std::string_view kPasswordName = "Password"; // the local name of the WS-Security password

bool NameStarts(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || (c & 0x80) != 0;
}

bool NameEnds(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>' || c == '<';
}

// Reads the markup of one text, tag by tag, in a single pass: comments, CDATA sections, processing
// instructions and declarations are passed over whole, quoted attribute values are read through.
// Malformed markup never hides what follows it:
// - a "<" that starts nothing (not followed by a name, "/", "!" or "?"), and a comment, CDATA section,
//   instruction or declaration that never closes, are text: the scan goes on after that "<";
// - a tag ends at its first ">" outside quotes, and never runs past the next "<" (no tag holds one,
//   not even in an attribute value): a quote still open there is taken as closed at the first ">"
//   after it; with no such ">" the tag is none and its "<" text.
class TagScanner {
public:
    explicit TagScanner(std::string_view text) : text_(text) {}

    enum class Kind { Open, Close, Other, End };
    struct Tag {
        Kind kind = Kind::End;
        std::string_view name;
        std::string_view attributes; // of an open tag: from after its name to its ">" or "/>"
        size_t begin = 0;            // at its "<"
        size_t end = 0;              // past its ">"
        bool empty = false;          // an open tag written "<name/>"
    };

    Tag Next()
    {
        for (size_t open = text_.find('<', at_); open != std::string_view::npos; open = text_.find('<', at_)) {
            at_ = open + 1; // when this "<" starts nothing, the scan goes on after it
            Tag tag;
            tag.begin = open;
            if (Read(tag))
                return tag;
        }
        at_ = text_.size();
        return {};
    }

private:
    enum Closer { kCommentEnd, kCdataEnd, kInstructionEnd, kDeclarationEnd, kClosers };

    bool Read(Tag& tag)
    {
        const std::string_view rest = text_.substr(tag.begin);
        if (rest.starts_with("<!--"))
            return Skip(tag, tag.begin + 4, kCommentEnd, "-->");
        if (rest.starts_with("<![CDATA["))
            return Skip(tag, tag.begin + 9, kCdataEnd, "]]>");
        if (rest.starts_with("<?"))
            return Skip(tag, tag.begin + 2, kInstructionEnd, "?>");
        if (rest.starts_with("<!"))
            return Skip(tag, tag.begin + 2, kDeclarationEnd, ">");
        const bool close = rest.starts_with("</");
        const size_t nameStart = tag.begin + (close ? 2 : 1);
        if (nameStart == text_.size() || !NameStarts(text_[nameStart]))
            return false;
        size_t nameEnd = nameStart;
        while (nameEnd < text_.size() && !NameEnds(text_[nameEnd]))
            ++nameEnd;
        const size_t gt = TagEnd(nameEnd);
        if (gt == std::string_view::npos)
            return false;
        tag.kind = close ? Kind::Close : Kind::Open;
        tag.name = text_.substr(nameStart, nameEnd - nameStart);
        tag.empty = !close && gt > nameEnd && text_[gt - 1] == '/';
        tag.attributes = text_.substr(nameEnd, gt - nameEnd - (tag.empty ? 1 : 0));
        at_ = tag.end = gt + 1;
        return true;
    }

    // The ">" that ends a tag whose name ends at `from`, by the rule above; npos when there is none.
    size_t TagEnd(size_t from) const
    {
        char quote = 0;
        size_t quotedGt = std::string_view::npos; // the first ">" inside the quote last opened
        for (size_t i = from; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '<')
                break;
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
                else if (c == '>' && quotedGt == std::string_view::npos)
                    quotedGt = i;
            } else if (c == '"' || c == '\'') {
                quote = c;
                quotedGt = std::string_view::npos;
            } else if (c == '>') {
                return i;
            }
        }
        return quote != 0 ? quotedGt : std::string_view::npos;
    }

    // Passes over a comment or the like up to its closer; false when it never closes. A closer once
    // missing from some point on is not looked for again past it.
    bool Skip(Tag& tag, size_t from, Closer closer, std::string_view terminator)
    {
        from = std::min(from, text_.size());
        if (from >= missingFrom_[closer])
            return false;
        const size_t found = text_.find(terminator, from);
        if (found == std::string_view::npos) {
            missingFrom_[closer] = from;
            return false;
        }
        tag.kind = Kind::Other;
        at_ = tag.end = found + terminator.size();
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
    size_t missingFrom_[kClosers] = {std::string_view::npos, std::string_view::npos, std::string_view::npos,
                                     std::string_view::npos};
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One namespace declaration: the prefix (empty for the default namespace) and its name, as written.
struct Declaration {
    std::string_view prefix;
    std::string_view uri;
};

// Appends the namespace declarations among a tag's attributes (xmlns="uri", xmlns:p='uri'); the
// reading stops at the first attribute that is not name = quoted value.
void ReadDeclarations(std::string_view attributes, std::vector<Declaration>& out)
{
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < attributes.size() && IsBlank(attributes[at]))
            ++at;
    };
    for (;;) {
        skipBlanks();
        const size_t nameStart = at;
        while (at < attributes.size() && !IsBlank(attributes[at]) && attributes[at] != '=')
            ++at;
        const std::string_view name = attributes.substr(nameStart, at - nameStart);
        skipBlanks();
        if (name.empty() || at == attributes.size() || attributes[at] != '=')
            return;
        ++at;
        skipBlanks();
        if (at == attributes.size() || (attributes[at] != '"' && attributes[at] != '\''))
            return;
        const size_t valueEnd = attributes.find(attributes[at], at + 1);
        if (valueEnd == std::string_view::npos)
            return;
        const std::string_view value = attributes.substr(at + 1, valueEnd - at - 1);
        at = valueEnd + 1;
        if (name == "xmlns")
            out.push_back({{}, value});
        else if (name.starts_with("xmlns:"))
            out.push_back({name.substr(6), value});
    }
}

// The namespace declarations in scope at each tag of a text read in order. An element's declarations
// last until the closing tag of its name that matches it; closing tags of other names leave them,
// so markup left open or closed twice (an HTML page) never ends a scope early.
class NamespaceScope {
public:
    // Takes in an open tag's declarations; true when it made any.
    bool Enter(const TagScanner::Tag& tag)
    {
        const size_t before = declarations_.size();
        if (tag.attributes.find("xmlns") != std::string_view::npos)
            ReadDeclarations(tag.attributes, declarations_);
        if (declarations_.size() > before) {
            declaring_.push_back({tag.name, before, 0});
            return true;
        }
        if (!tag.empty && !declaring_.empty() && declaring_.back().name == tag.name)
            ++declaring_.back().nested;
        return false;
    }

    // Drops what an element's closing tag ends.
    void Leave(std::string_view name)
    {
        if (declaring_.empty() || declaring_.back().name != name)
            return;
        if (declaring_.back().nested > 0)
            --declaring_.back().nested;
        else
            DropInnermost();
    }

    // Drops the declarations of the innermost element that made any (those of an empty-element tag once
    // it is read).
    void DropInnermost()
    {
        declarations_.resize(declaring_.back().declarationsBefore);
        declaring_.pop_back();
    }

    // Whether the prefix names the WS-Security namespace. A text that does not declare wsse reads it
    // as the request does.
    bool IsWsse(std::string_view prefix) const
    {
        for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it) {
            if (it->prefix == prefix)
                return it->uri == kWsseNs;
        }
        return prefix == "wsse";
    }

private:
    struct Declaring {
        std::string_view name;
        size_t declarationsBefore = 0;
        int nested = 0; // elements of its name open inside it
    };
    std::vector<Declaration> declarations_; // innermost last
    std::vector<Declaring> declaring_;      // the open elements that declared any, innermost last
};

// Whether a tag name is `local` under some prefix or none; its prefix (empty when none) into `prefix`.
bool LocalNameIs(std::string_view name, std::string_view local, std::string_view& prefix)
{
    if (!name.ends_with(local))
        return false;
    if (name.size() == local.size()) {
        prefix = {};
        return true;
    }
    prefix = name.substr(0, name.size() - local.size() - 1);
    return name[prefix.size()] == ':';
}

// Whether an open tag starts a password element: the WS-Security password by its namespace, the
// password argument by its local name.
bool PasswordElement(const TagScanner::Tag& tag, std::string_view argument, const NamespaceScope& scope)
{
    std::string_view prefix;
    return LocalNameIs(tag.name, argument, prefix)
        || (LocalNameIs(tag.name, kPasswordName, prefix) && scope.IsWsse(prefix));
}

// Whether the text holds either local name at all (a fast look before the scan).
bool MayHoldPasswordElement(std::string_view text, std::string_view argument)
{
    for (std::string_view name : {kPasswordName, argument}) {
        if (::memmem(text.data(), text.size(), name.data(), name.size()) != nullptr)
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
    NamespaceScope scope;
    std::string_view masking; // the name of the element whose content is being passed over
    size_t contentStart = 0;
    int depth = 0;            // elements of that name open inside it
    for (TagScanner::Tag tag = scanner.Next(); tag.kind != TagScanner::Kind::End; tag = scanner.Next()) {
        if (masking.empty()) {
            if (tag.kind == TagScanner::Kind::Close) {
                scope.Leave(tag.name);
            } else if (tag.kind == TagScanner::Kind::Open) {
                const bool declared = scope.Enter(tag);
                if (tag.empty && declared)
                    scope.DropInnermost();
                if (!tag.empty && PasswordElement(tag, argument, scope)) {
                    masking = tag.name;
                    contentStart = tag.end;
                    depth = 0;
                }
            }
        } else if (tag.name == masking && tag.kind == TagScanner::Kind::Open && !tag.empty) {
            ++depth;
        } else if (tag.name == masking && tag.kind == TagScanner::Kind::Close) {
            if (depth > 0) {
                --depth;
                continue;
            }
            contents.push_back({contentStart, tag.begin});
            scope.Leave(tag.name);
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

std::function<void()>& WriteHook()
{
    static std::function<void()> hook;
    return hook;
}

// Writes the bytes into the file from `offset` on.
bool WriteAt(int fd, std::string_view bytes, size_t offset)
{
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + written, bytes.size() - written, off_t(offset + written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

// Writes the bytes from the start of the file; a test's hook runs once half of them are written.
bool WriteAll(int fd, std::string_view bytes)
{
    const std::function<void()>& hook = WriteHook();
    if (!hook)
        return WriteAt(fd, bytes, 0);
    const size_t half = bytes.size() / 2;
    if (!WriteAt(fd, bytes.substr(0, half), 0))
        return false;
    hook();
    return WriteAt(fd, bytes.substr(half), half);
}

// An exclusive lock of a whole open file, waited for and held until it goes. It belongs to the open
// file (flock), so two opens of one copy exclude each other, in one process as in two.
class ExclusiveLock {
public:
    explicit ExclusiveLock(int fd) : fd_(fd)
    {
        int result = 0;
        do
            result = ::flock(fd_, LOCK_EX);
        while (result != 0 && errno == EINTR);
        held_ = result == 0;
    }
    ~ExclusiveLock()
    {
        if (held_)
            ::flock(fd_, LOCK_UN);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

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
// old text (cutting costs a metadata update even when the size stays). The caller holds the file's
// lock and read `st` under it: another writer of the same copy, in this process or another, waits for
// the whole text, so the file holds one text whole. False with the reason.
bool WriteLocked(int fd, const struct stat& st, std::string_view bytes, std::string& why)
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

// WriteLocked under the lock of our own plain file, open as fd, its size read once the lock is held.
bool WriteOver(int fd, std::string_view bytes, std::string& why)
{
    const ExclusiveLock lock(fd);
    struct stat st {};
    if (!lock.Held())
        why = Why("lock");
    else if (::fstat(fd, &st) != 0)
        why = Why("stat");
    else
        return WriteLocked(fd, st, bytes, why);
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
    written = WriteOver(fd, bytes, why);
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

void SetCopyWriteHookForTests(std::function<void()> hook)
{
    WriteHook() = std::move(hook);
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
    if (!WriteOver(fd, bytes, why)) {
        ::close(fd);
        return Logged(target, false, why);
    }
    kept_[target.string()] = {fd, st.st_dev, st.st_ino};
    return true;
}

// Writes over the file kept open when the name still holds it, as our own plain file linked once. False
// with no reason when it does not (the caller writes the copy anew), with the reason when a write failed.
// The file kept is locked before the look at the name, so that the look also gives the size to cut to.
bool CopyFiles::Rewrite(const std::string& target, Kept& kept, std::string_view bytes, std::string& why)
{
    const ExclusiveLock lock(kept.fd);
    if (!lock.Held()) {
        why = Why("lock");
        return false;
    }
    struct stat st {};
    if (::fstatat(AT_FDCWD, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != kept.device
        || st.st_ino != kept.inode || !Ours(st))
        return false;
    return WriteLocked(kept.fd, st, bytes, why);
}

} // namespace service
