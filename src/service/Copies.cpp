#include "service/Copies.h"

#include "platform/Cp1252.h"

#include <cerrno>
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

bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text)
{
    if (name.empty())
        return false;
    const std::filesystem::path target = folder / std::filesystem::path(std::string(name));
    std::string bytes = platform::Utf8ToCp1252(text);
    bytes += '\x1A';
    // A diagnostic copy, replaced in place: written over the old text, then cut to its length
    // (cutting a file to zero first makes the file system flush it at every close).
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Cutting costs a metadata update even when the size stays: only cut a longer old text.
    struct stat before {};
    const bool mayBeLonger = ::fstat(fd, &before) != 0 || before.st_size > off_t(bytes.size());
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const bool cut = written == bytes.size() && (!mayBeLonger || ::ftruncate(fd, off_t(bytes.size())) == 0);
    const bool closed = ::close(fd) == 0;
    return cut && closed;
}

} // namespace service
