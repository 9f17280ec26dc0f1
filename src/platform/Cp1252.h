#pragma once
#include <string>
#include <string_view>

namespace platform {

// The Windows ANSI code page of the settings file and the request/reply copies.
// Characters Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view utf8);
// The same appended to `out` (which may have been given room for what follows).
void AppendUtf8AsCp1252(std::string& out, std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);

} // namespace platform
