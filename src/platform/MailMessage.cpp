#include "platform/MailMessage.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace platform {

namespace {

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

// A header text with non-ASCII characters as an RFC 2047 encoded word (UTF-8, Base64).
std::string HeaderText(const std::string& text)
{
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c >= 0x20 && c < 0x7f;
    if (ascii)
        return text;
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded = "=?UTF-8?B?";
    for (std::size_t i = 0; i < text.size(); i += 3) {
        unsigned value = unsigned(static_cast<unsigned char>(text[i])) << 16;
        if (i + 1 < text.size())
            value |= unsigned(static_cast<unsigned char>(text[i + 1])) << 8;
        if (i + 2 < text.size())
            value |= unsigned(static_cast<unsigned char>(text[i + 2]));
        encoded += digits[(value >> 18) & 63];
        encoded += digits[(value >> 12) & 63];
        encoded += i + 1 < text.size() ? digits[(value >> 6) & 63] : '=';
        encoded += i + 2 < text.size() ? digits[value & 63] : '=';
    }
    return encoded + "?=";
}

// Adds a line to a libcurl list; false when out of memory (the list is kept as it was).
bool Append(CurlPtr<curl_slist>& list, const std::string& line)
{
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::vector<std::string> MailAddresses(const std::string& list)
{
    std::vector<std::string> addresses;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find_first_of(",;", start), list.size());
        std::string piece = Trimmed(list.substr(start, end - start));
        const auto open = piece.find('<');
        const auto close = piece.rfind('>');
        if (open != std::string::npos && close != std::string::npos && close > open)
            piece = Trimmed(piece.substr(open + 1, close - open - 1));
        if (!piece.empty())
            addresses.push_back(piece);
        start = end + 1;
    }
    return addresses;
}

bool MailMessage::Fail(std::string text)
{
    error_ = std::move(text);
    return false;
}

bool MailMessage::AddAttachment(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !std::ifstream(path).good())
        return Fail("no readable file " + path);
    attachments_.push_back(path);
    return true;
}

bool MailMessage::Send()
{
    const MailConfiguration& config = configuration;
    if (config.sendUsing != 2)
        return Fail("only sending through an SMTP server is supported");
    const std::string server = Trimmed(config.smtpServer);
    if (server.empty() || server.find_first_of("/@ ") != std::string::npos)
        return Fail("no valid SMTP server: " + config.smtpServer);
    const std::vector<std::string> sender = MailAddresses(from);
    const std::vector<std::string> recipients = MailAddresses(to);
    if (sender.size() != 1 || recipients.empty())
        return Fail("a message needs one sender and at least one recipient");
    if (HasLineBreak(from) || HasLineBreak(to) || HasLineBreak(subject))
        return Fail("a line break in an address or the subject");

    CurlPtr<CURL> curl(curl_easy_init());
    if (!curl)
        return Fail("cannot make a libcurl handle");
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const std::string url =
        std::string(config.smtpUseSsl ? "smtps://" : "smtp://") + server + ":" + std::to_string(config.smtpServerPort);
    CURLcode rc = CURLE_OK; // the first option libcurl refuses stops the send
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
    const std::string mailFrom = "<" + sender.front() + ">";
    set(CURLOPT_MAIL_FROM, mailFrom.c_str());
    CurlPtr<curl_slist> rcpt;
    for (const std::vector<std::string>& list : {recipients, MailAddresses(bcc)})
        for (const std::string& address : list)
            if (!Append(rcpt, "<" + address + ">"))
                return Fail("out of memory");
    set(CURLOPT_MAIL_RCPT, rcpt.get());

    CurlPtr<curl_slist> headers;
    for (const std::string& header : {"From: " + Trimmed(from), "To: " + Trimmed(to), "Subject: " + HeaderText(subject)})
        if (!Append(headers, header))
            return Fail("out of memory");
    set(CURLOPT_HTTPHEADER, headers.get());

    CurlPtr<curl_mime> mime(curl_mime_init(curl.get()));
    curl_mimepart* text = mime ? curl_mime_addpart(mime.get()) : nullptr;
    if (!text)
        return Fail("out of memory");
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
        if (rc == CURLE_OK)
            rc = curl_mime_encoder(part, "base64");
    }
    set(CURLOPT_MIMEPOST, mime.get());
    if (rc != CURLE_OK)
        return Fail(std::string("cannot set up the message: ") + curl_easy_strerror(rc));

    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        return Fail(std::string(curl_easy_strerror(result)) + (errorBuffer[0] ? std::string(": ") + errorBuffer : ""));
    error_.clear();
    return true;
}

} // namespace platform
