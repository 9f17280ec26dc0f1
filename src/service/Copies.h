#pragma once
#include "service/Account.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace service {

// The request text as copied to disk: the content of wsse:Password and of the body's
// password argument (arg2 for sendMedicamentos and sendCancelacTransaccParcial, arg1
// for every other operation) each become eight asterisks.
std::string MaskPasswords(std::string_view cXml, std::string_view operation);

// The text with every occurrence of the account's two passwords, as given and as written into a
// request (XML-escaped), replaced by eight asterisks. For every copy, replies included: a reply
// may echo the request.
std::string MaskSecrets(std::string text, const ServiceAccount& account);

// Replaces folder/name with the text in Windows-1252 followed by one 0x1A byte. The text goes
// to a new file beside it (owner read-write, group read), which is then renamed over the name:
// a link planted under the name is replaced, never followed, and a reader never sees half a copy.
// Returns false when the file could not be written (callers skip silently).
bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text);

} // namespace service
