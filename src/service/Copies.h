#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace service {

// The request text as copied to disk: the content of wsse:Password and of the body's
// password argument (arg2 for sendMedicamentos and sendCancelacTransaccParcial, arg1
// for every other operation) each become eight asterisks.
std::string MaskPasswords(std::string_view cXml, std::string_view operation);

// Replaces folder/name with the text in Windows-1252 followed by one 0x1A byte.
// Returns false when the file could not be written (callers skip silently).
bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text);

} // namespace service
