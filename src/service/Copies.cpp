#include "service/Copies.h"

#include "platform/Cp1252.h"

#include <cstdio>
#include <fstream>
#include <system_error>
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
    const std::filesystem::path temporary =
        folder / std::filesystem::path("." + std::string(name) + "." + std::to_string(::getpid()) + ".tmp");
    std::string bytes = platform::Utf8ToCp1252(text);
    bytes += '\x1A';
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace service
