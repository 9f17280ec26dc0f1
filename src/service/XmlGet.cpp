#include "service/XmlGet.h"

namespace service {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string XmlGet(std::string_view tag, std::string_view text)
{
    const std::string name(Trim(tag));
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const size_t p = text.find(open);
    if (p == std::string_view::npos)
        return {};
    const size_t start = p + open.size();
    const size_t q = text.find(close);
    if (q == std::string_view::npos || q <= start)
        return {};
    return std::string(text.substr(start, q - start));
}

bool IsBlank(std::string_view text)
{
    return Trim(text).empty();
}

std::string SecondDError(std::string_view reply)
{
    constexpr std::string_view close = "</_d_error>";
    const size_t end = reply.find(close);
    if (end == std::string_view::npos)
        return {};
    return XmlGet("_d_error", reply.substr(end + close.size()));
}

bool ResultadoIsTrue(std::string_view reply)
{
    return XmlGet("resultado", reply).starts_with("true");
}

std::vector<std::string_view> ListSlices(std::string_view reply, bool cycleWhenNone)
{
    std::vector<std::string_view> slices;
    constexpr std::string_view open = "<list>";
    constexpr std::string_view close = "</list>";
    const size_t first = reply.find(open);
    if (first == std::string_view::npos) {
        if (cycleWhenNone)
            slices.push_back(reply);
        return slices;
    }
    std::string_view slice = reply.substr(first);
    while (slice.find(open) != std::string_view::npos) {
        slices.push_back(slice);
        const size_t end = slice.find(close);
        if (end == std::string_view::npos)
            break; // an unclosed element: nothing follows it
        slice = slice.substr(end + close.size());
    }
    return slices;
}

} // namespace service
