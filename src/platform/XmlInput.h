#pragma once
#include <string>
#include <string_view>

namespace platform {

// libxml2 looks for more input at every step within its last 250 bytes of a memory buffer,
// which for a short document is most of it. Blanks after the root element change nothing
// in the document (nor whether it is well-formed) and keep the parser off that path.
inline constexpr size_t kXmlInputPadding = 260;

// `text` followed by the padding, in `buffer` (kept by the caller for the next text).
inline std::string_view PaddedXmlInput(std::string& buffer, std::string_view text)
{
    buffer.assign(text);
    buffer.append(kXmlInputPadding, ' ');
    return buffer;
}

} // namespace platform
