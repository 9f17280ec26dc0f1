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

// Replaces folder/name with the text in Windows-1252 followed by one 0x1A byte, readable by the
// owner and group only (0640). Our own plain file under the name is written over in place; anything
// else there (a symbolic link, a pipe, a file with other links or of another user) is never
// followed nor written through: a new file made beside it is renamed over the name.
// False when the file could not be written: the failure and its cause are logged (stderr), and
// callers go on, the copy being a record only.
bool WriteCopy(const std::filesystem::path& folder, std::string_view name, std::string_view text);

} // namespace service
