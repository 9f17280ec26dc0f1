/*
 * Builds and sends a mail message over SMTP with libcurl. Send first checks the configuration, the
 * address lists and the subject, and refuses any control character that could inject header lines.
 * It then fills an easy handle and writes the Date, From, To, Message-ID and Subject headers,
 * using RFC 2047 encoded words for non-ASCII names and subjects and folding lines past 76
 * characters. A quoted-printable text part is followed by one base64 part per attachment, whose
 * file name goes into an RFC 2231 Content-Disposition. Attachments are checked when added, but
 * each file is read only when the message is sent.
 */
#include "platform/MailMessage.h"

#include "platform/Clock.h"

#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

namespace platform {

namespace {

std::string Trimmed(std::string text)
{
    // Text made only of blanks, tabs and line breaks trims to empty.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One deleter covers the three libcurl types, and overload resolution picks the matching free
// function for each CurlPtr.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

constexpr std::size_t kLongestHeaderLine = 76; // a line holding encoded words (RFC 2047)
// RFC 2047 caps each encoded word at 75 characters, delimiters included.
constexpr std::size_t kLongestEncodedWord = 75;

std::string Base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    // Each group of three bytes gives four digits, and missing bytes in the last group become "=":
    // the single byte "M" encodes as "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            value |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            value |= unsigned(static_cast<unsigned char>(bytes[i + 2]));
        encoded += digits[(value >> 18) & 63];
        encoded += digits[(value >> 12) & 63];
        encoded += i + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        encoded += i + 2 < bytes.size() ? digits[value & 63] : '=';
    }
    return encoded;
}

bool IsPrintableAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool IsControl(char c)
{
    // Only ASCII controls count; bytes of 0x80 and above, such as UTF-8 sequences, are not
    // controls whether or not char is signed.
    return (c >= 0 && c < 0x20) || c == 0x7f;
}

bool HasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsControl);
}

// The text for a message about it: quoted, control characters written as "\xHH".
std::string Shown(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (char c : text) {
        if (IsControl(c))
            shown += std::string("\\x") + digits[(c >> 4) & 15] + digits[c & 15];
        else
            shown += c;
    }
    return shown + "\"";
}

// UTF-8 text as encoded words, the first at most `firstLength` characters long, the others at most 75;
// a word never ends inside a character.
std::vector<std::string> EncodedWords(std::string_view text, std::size_t firstLength)
{
    static const std::string open = "=?UTF-8?B?";
    static const std::string close = "?=";
    std::vector<std::string> words;
    std::size_t length = firstLength;
    for (std::size_t start = 0; start < text.size();) {
        // The room is the byte count whose base64 form fits between the delimiters. For a length
        // of 75, (75 - 12) / 4 * 3 = 45 bytes become 60 digits, making a 72-character word.
        const std::size_t room = (length - open.size() - close.size()) / 4 * 3;
        std::size_t end = std::min(text.size(), start + room);
        // The cut moves back while it would fall on a UTF-8 continuation byte (10xxxxxx), but a
        // word always keeps at least one byte, so the loop always advances.
        while (end < text.size() && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        words.push_back(open + Base64(text.substr(start, end - start)) + close);
        start = end;
        length = kLongestEncodedWord;
    }
    return words;
}

bool IsAtext(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool IsDomain(std::string_view domain)
{
    // Each dot-separated label must be 1 to 63 letters, digits or hyphens, with no hyphen at
    // either end. Because an empty label is refused, "a..b", a leading dot and a trailing dot all
    // fail.
    if (domain.empty() || domain.size() > 253)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(domain.find('.', start), domain.size());
        const std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        if (!std::all_of(label.begin(), label.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }))
            return false;
        if (end == domain.size())
            return true;
        start = end + 1;
    }
}

// The pieces of a list between "," and ";" that stand outside quotes and angle brackets, trimmed.
std::vector<std::string> ListPieces(const std::string& list)
{
    std::vector<std::string> pieces;
    std::string piece;
    bool quoted = false;
    bool angled = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char c = list[i];
        // Inside quotes, a backslash and the character after it are copied as a pair, so an
        // escaped quote does not end the quoted text.
        if (quoted && c == '\\' && i + 1 < list.size()) {
            piece += c;
            piece += list[++i];
            continue;
        }
        if (c == '"' && !angled)
            quoted = !quoted;
        else if (!quoted && c == '<')
            angled = true;
        else if (!quoted && c == '>')
            angled = false;
        if (!quoted && !angled && (c == ',' || c == ';')) {
            pieces.push_back(Trimmed(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The text after the last separator is always added, so an empty list yields one empty piece
    // that callers must skip.
    pieces.push_back(Trimmed(piece));
    return pieces;
}

// A quoted string's text, without its quotes and escapes.
std::string Unquoted(const std::string& quoted)
{
    std::string text;
    // The first and last characters are taken as the quotes. A backslash drops itself and keeps
    // the next character, unless that next character is the closing quote.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size())
            ++i;
        text += quoted[i];
    }
    return text;
}

// A display name as the header writes it: printable ASCII as one token (quoted when it needs it),
// other text as encoded words short enough to stand after "From: ".
std::vector<std::string> DisplayNameTokens(std::string name)
{
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = Unquoted(name);
    // Non-ASCII names are cut into words whose first one fits after "From: ", which leaves 76 - 6
    // = 70 characters.
    if (!IsPrintableAscii(name))
        return EncodedWords(name, kLongestHeaderLine - std::string_view("From: ").size());
    // A name with none of these specials, dot included, goes out bare; any other printable name is
    // quoted, with its quotes and backslashes escaped.
    if (name.find_first_of("()<>[]:;@\\,.\"") == std::string::npos)
        return {name};
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return {quoted + "\""};
}

// A header field: "Name:" and the tokens, each after a blank; where a token would take its line past
// 76 characters and the line already holds one, the blank before it becomes a fold (CRLF, blank).
std::string FoldedHeader(const std::string& name, const std::vector<std::string>& tokens)
{
    std::string header = name + ":";
    std::size_t lineLength = header.size();
    bool lineHasToken = false;
    for (const std::string& token : tokens) {
        // A fold happens only when the line already holds a token, so a single token longer than
        // the limit stays whole on its own line.
        if (lineHasToken && lineLength + 1 + token.size() > kLongestHeaderLine) {
            header += "\r\n";
            // After a fold, the blank written next counts toward the new line, so that line's
            // length starts at 1 + token size.
            lineLength = 0;
        }
        header += " " + token;
        lineLength += 1 + token.size();
        lineHasToken = true;
    }
    return header;
}

// An address header: the addresses separated by ", ", each after its display name when it has one.
std::string AddressHeader(const std::string& name, const std::vector<MailAddress>& addresses)
{
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const MailAddress& address = addresses[i];
        if (!address.name.empty()) {
            for (std::string& token : DisplayNameTokens(address.name))
                tokens.push_back(std::move(token));
            tokens.push_back("<" + address.address + ">");
        } else {
            tokens.push_back(address.address);
        }
        // The comma joins the last token of each address except the final one, so a fold can never
        // separate it from its address.
        if (i + 1 < addresses.size())
            tokens.back() += ",";
    }
    return FoldedHeader(name, tokens);
}

// Whether a byte stands for itself in an RFC 2231 extended value (a token character but "*", "'", "%").
bool IsAttributeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$&+-.^_`{|}~").find(c) != std::string_view::npos;
}

// The bytes of `text` that stand for themselves in an extended value, the others as "%HH"; one piece
// per character, so that a cut between pieces never splits a UTF-8 sequence.
std::vector<std::string> PercentEncodedCharacters(std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::vector<std::string> pieces;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        std::string encoded = IsAttributeChar(c) ? std::string(1, c) : std::string{'%', digits[byte >> 4], digits[byte & 15]};
        // A continuation byte joins the piece of its lead byte: "é" (C3 A9) becomes the single
        // piece "%C3%A9".
        if ((byte & 0xC0) == 0x80 && !pieces.empty())
            pieces.back() += encoded;
        else
            pieces.push_back(std::move(encoded));
    }
    return pieces;
}

constexpr std::size_t kLongestExtendedValue = 60; // of one continuation, so that each fits a line

// The parameter `name` holding `value`: printable ASCII as a quoted string ("\" and '"' escaped),
// other text as an RFC 2231 extended value in UTF-8, in continuations when long (RFC 2231 sections 3
// and 4). One token per parameter, each but the last followed by ";".
std::vector<std::string> ParameterTokens(const std::string& name, std::string_view value)
{
    if (IsPrintableAscii(value)) {
        std::string quoted = name + "=\"";
        for (char c : value) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return {quoted + "\""};
    }
    // The charset and empty language prefix start the first section, so it counts toward that
    // section's 60 characters.
    std::vector<std::string> sections{"UTF-8''"};
    for (const std::string& piece : PercentEncodedCharacters(value)) {
        // A new section starts when the next character would push the current one past 60. A lone
        // character never splits, so a section can exceed 60 only by holding a single long piece.
        if (sections.back().size() + piece.size() > kLongestExtendedValue)
            sections.emplace_back();
        sections.back() += piece;
    }
    if (sections.size() == 1)
        return {name + "*=" + sections.front()};
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < sections.size(); ++i)
        tokens.push_back(name + "*" + std::to_string(i) + "*=" + sections[i] + (i + 1 < sections.size() ? ";" : ""));
    return tokens;
}

// The Content-Disposition header of an attachment named `fileName`, folded as other headers are.
std::string AttachmentDisposition(const std::string& fileName)
{
    std::vector<std::string> tokens{"attachment;"};
    for (std::string& token : ParameterTokens("filename", fileName))
        tokens.push_back(std::move(token));
    return FoldedHeader("Content-Disposition", tokens);
}

// The date as RFC 5322 writes it, with the local offset: "Tue, 15 Dec 2026 09:15:44 -0300".
std::string DateHeaderValue(const QDateTime& moment)
{
    // The offset is in seconds, turned into minutes: -10800 gives -180, which is written as
    // "-0300".
    const int offset = moment.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps English day and month names whatever the user's locale.
    return (QLocale::c().toString(moment, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toStdString();
}

// A new message identifier: random, under the sender's domain.
std::string MessageId(const std::string& sender)
{
    // If there is no '@', rfind gives npos and npos + 1 wraps to 0, so the whole string is taken;
    // Send passes an address that has already been validated.
    const std::string domain = sender.substr(sender.rfind('@') + 1);
    // The Id128 form is 32 hex digits without braces or dashes, so it is valid on the left of the
    // "@".
    return "<" + QUuid::createUuid().toString(QUuid::Id128).toStdString() + "@" + domain + ">";
}

// Adds a line to a libcurl list; false when out of memory (the list is kept as it was).
bool Append(CurlPtr<curl_slist>& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        return false;
    // libcurl returns the same head when it appends to an existing list, so ownership is released
    // before the reset to avoid freeing the list that is still in use.
    list.release();
    list.reset(grown);
    return true;
}

} // namespace

std::vector<std::string> MailAddresses(const std::string& list)
{
    std::vector<std::string> addresses;
    for (std::string piece : ListPieces(list)) {
        // The address is taken from between the first '<' and the last '>'. Nothing is validated
        // here, and empty pieces are dropped.
        const auto open = piece.find('<');
        const auto close = piece.rfind('>');
        if (open != std::string::npos && close != std::string::npos && close > open)
            piece = Trimmed(piece.substr(open + 1, close - open - 1));
        if (!piece.empty())
            addresses.push_back(piece);
    }
    return addresses;
}

bool IsMailAddress(const std::string& address)
{
    const std::size_t at = address.find('@');
    // Exactly one '@' is allowed, with a local part of 1 to 64 characters. Quoted local parts and
    // IP-literal domains are not accepted.
    if (at == std::string::npos || at == 0 || at > 64 || address.find('@', at + 1) != std::string::npos)
        return false;
    const std::string_view local = std::string_view(address).substr(0, at);
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
        return false;
    return std::all_of(local.begin(), local.end(), [](char c) { return c == '.' || IsAtext(c); }) &&
           IsDomain(std::string_view(address).substr(at + 1));
}

std::optional<std::vector<MailAddress>> ParseMailAddresses(const std::string& list, std::string& why)
{
    // Control characters are refused across the whole list first, so no CR or LF can reach a
    // header or an SMTP command.
    if (HasControl(list)) {
        why = "a line break or control character in the address list " + Shown(list);
        return std::nullopt;
    }
    std::vector<MailAddress> addresses;
    for (const std::string& piece : ListPieces(list)) {
        if (piece.empty())
            continue;
        MailAddress address{piece, {}};
        const std::size_t open = piece.rfind('<');
        // The last '<' splits a piece that ends in '>' into name and address; a piece with no
        // brackets is taken as the bare address.
        if (open != std::string::npos && piece.back() == '>') {
            address.address = Trimmed(piece.substr(open + 1, piece.size() - open - 2));
            address.name = Trimmed(piece.substr(0, open));
            const bool quoted = address.name.size() >= 2 && address.name.front() == '"' && address.name.back() == '"';
            // An unquoted name that still holds '<', '>' or '"' clears the address, so
            // IsMailAddress rejects the whole piece.
            if (!quoted && address.name.find_first_of("<>\"") != std::string::npos)
                address.address.clear();
        }
        if (!IsMailAddress(address.address)) {
            why = "not an address: " + Shown(piece);
            return std::nullopt;
        }
        addresses.push_back(std::move(address));
    }
    return addresses;
}

std::string SubjectHeaderValue(const std::string& subject)
{
    // Printable ASCII goes out unchanged and unfolded. Other text is folded as if it followed
    // "Subject: ", and that prefix is then cut off because the caller adds it again.
    if (IsPrintableAscii(subject))
        return subject;
    const std::string header =
        FoldedHeader("Subject", EncodedWords(subject, kLongestHeaderLine - std::string_view("Subject: ").size()));
    return header.substr(std::string_view("Subject: ").size());
}

bool MailMessage::Fail(std::string text)
{
    error_ = std::move(text);
    return false;
}

bool MailMessage::AddAttachment(const std::string& path)
{
    // Only the file name is checked for controls, because the name alone is written into the
    // part's header.
    if (HasControl(std::filesystem::path(path).filename().string()))
        return Fail("a line break or control character in the name of the attachment " + Shown(path));
    std::error_code error;
    // The error_code overload keeps a filesystem failure from throwing. Opening a stream checks
    // that the file is readable now; the file is read again at send time.
    if (!std::filesystem::is_regular_file(path, error) || !std::ifstream(path).good())
        return Fail("no readable file " + path);
    attachments_.push_back(path);
    return true;
}

bool MailMessage::Send()
{
    const MailConfiguration& config = configuration;
    // Only the SMTP method, numbered 2, is accepted.
    if (config.sendUsing != 2)
        return Fail("only sending through an SMTP server is supported");
    const std::string server = Trimmed(config.smtpServer);
    // The server name goes straight into the URL, so a '/', '@' or blank would change its meaning
    // and is refused.
    if (server.empty() || server.find_first_of("/@ ") != std::string::npos)
        return Fail("no valid SMTP server: " + config.smtpServer);
    std::string why;
    const auto sender = ParseMailAddresses(from, why);
    if (!sender)
        return Fail("sender: " + why);
    const auto recipients = ParseMailAddresses(to, why);
    if (!recipients)
        return Fail("recipients: " + why);
    const auto blindCopies = ParseMailAddresses(bcc, why);
    if (!blindCopies)
        return Fail("blind copies: " + why);
    // A blind copy list may be empty; the sender must be exactly one address and at least one
    // recipient is needed.
    if (sender->size() != 1 || recipients->empty())
        return Fail("a message needs one sender and at least one recipient");
    if (HasControl(subject))
        return Fail("a line break or control character in the subject");

    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl)
        return Fail("cannot make a libcurl handle");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string url =
        std::string(config.smtpUseSsl ? "smtps://" : "smtp://") + server + ":" + std::to_string(config.smtpServerPort);
    CURLcode rc = CURLE_OK; // the first option libcurl refuses stops the send
    // After the first refused option, later calls are skipped and rc keeps that first error, which
    // is reported before any perform.
    const auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(curl.get(), option, value);
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.caFile.empty())
        set(CURLOPT_CAINFO, config.caFile.c_str());
    set(CURLOPT_CONNECTTIMEOUT, long(config.timeoutSeconds));
    set(CURLOPT_TIMEOUT, long(config.timeoutSeconds) * 4);
    set(CURLOPT_NOSIGNAL, 1L);
    // A password goes only over TLS: with authentication STARTTLS is required, without it tried.
    set(CURLOPT_USE_SSL, config.smtpAuthenticate ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
    if (config.smtpAuthenticate) {
        set(CURLOPT_USERNAME, Trimmed(config.sendUserName).c_str());
        set(CURLOPT_PASSWORD, Trimmed(config.sendPassword).c_str());
        set(CURLOPT_LOGIN_OPTIONS, "AUTH=*");
    }
    const std::string mailFrom = "<" + sender->front().address + ">";
    set(CURLOPT_MAIL_FROM, mailFrom.c_str());
    CurlPtr<curl_slist> rcpt;
    // Blind copies receive the message through RCPT commands only, since no header lists them.
    for (const std::vector<MailAddress>* list : {&*recipients, &*blindCopies})
        for (const MailAddress& address : *list)
            if (!Append(rcpt, "<" + address.address + ">"))
                return Fail("out of memory");
    set(CURLOPT_MAIL_RCPT, rcpt.get());

    CurlPtr<curl_slist> headers;
    // These lines form the message head that libcurl writes ahead of the MIME parts; the list must
    // stay alive until the perform.
    const std::string headerLines[] = {
        "Date: " + DateHeaderValue(Clock::Now()),
        AddressHeader("From", *sender),
        AddressHeader("To", *recipients),
        "Message-ID: " + MessageId(sender->front().address),
        "Subject: " + SubjectHeaderValue(subject),
    };
    for (const std::string& header : headerLines)
        if (!Append(headers, header))
            return Fail("out of memory");
    set(CURLOPT_HTTPHEADER, headers.get());

    CurlPtr<curl_mime> mime(curl_mime_init(curl.get()));
    curl_mimepart* text = mime ? curl_mime_addpart(mime.get()) : nullptr;
    if (!text)
        return Fail("out of memory");
    // The text part carries the body as UTF-8, and quoted-printable encoding keeps its lines
    // within SMTP limits.
    if (rc == CURLE_OK)
        rc = curl_mime_data(text, textBody.c_str(), textBody.size());
    if (rc == CURLE_OK)
        rc = curl_mime_type(text, "text/plain; charset=UTF-8");
    if (rc == CURLE_OK)
        rc = curl_mime_encoder(text, "quoted-printable");
    for (const std::string& path : attachments_) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        if (!part || curl_mime_filedata(part, path.c_str()) != CURLE_OK)
            return Fail("cannot attach " + path);
        // The file's name goes in a header of ours, encoded where it needs to be; libcurl then writes
        // no Content-Disposition of its own.
        CurlPtr<curl_slist> partHeaders;
        if (!Append(partHeaders, AttachmentDisposition(std::filesystem::path(path).filename().string())))
            return Fail("out of memory");
        // With the ownership flag set, the part frees the list, so it is released here only when
        // libcurl accepted it.
        if (rc == CURLE_OK && (rc = curl_mime_headers(part, partHeaders.get(), 1)) == CURLE_OK)
            partHeaders.release(); // the part owns the list
        if (rc == CURLE_OK)
            rc = curl_mime_encoder(part, "base64");
    }
    set(CURLOPT_MIMEPOST, mime.get());
    // This one check covers every option and MIME call above, so nothing is sent after any of them
    // failed.
    if (rc != CURLE_OK)
        return Fail(std::string("cannot set up the message: ") + curl_easy_strerror(rc));

    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        return Fail(std::string(curl_easy_strerror(result)) + (errorBuffer[0] ? std::string(": ") + errorBuffer : ""));
    // Success clears the reason left by any earlier failed attempt.
    error_.clear();
    return true;
}

} // namespace platform
