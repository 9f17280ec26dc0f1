#include "service/Copies.h"

#include "platform/Cp1252.h"
#include "service/RequestText.h"

#include <cerrno>
#include <cstdlib>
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

bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text)
{
    if (name.empty())
        return false;
    const std::filesystem::path target = folder / std::filesystem::path(std::string(name));
    std::string bytes = platform::Utf8ToCp1252(text);
    bytes += '\x1A';
    std::string temporary = (folder / ("." + std::string(name) + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0640) == 0;
    for (size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += ok ? size_t(n) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace service
