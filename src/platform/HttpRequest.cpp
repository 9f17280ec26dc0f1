/*
 * Sends one HTTP or HTTPS POST through a libcurl easy handle that lives as long as the object.
 * Open checks the method and the address and clears the previous reply. SetRequestHeader collects
 * the headers, and Send builds the header list, sets the shared options once through Configure,
 * runs the transfer and reads the status. During the transfer the static callbacks write into the
 * request's members: the body within the cap, the content type, the idle clock, and the flags that
 * let Send tell failures apart. A reply declared Windows-1252 or ISO-8859-1 is converted to UTF-8.
 */
#include "platform/HttpRequest.h"
#include "platform/Cp1252.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

struct CurlGlobal {
    // curl_global_init runs once, when the function-local static is first built, and C++ makes
    // that initialisation thread-safe. Its code is kept, so later calls report the same failure.
    CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    CURLcode code;
};

// libcurl's one-time set-up; an error text when it failed.
std::string EnsureCurlGlobal()
{
    static const CurlGlobal global;
    return global.code == CURLE_OK ? std::string() : std::string("curl_global_init: ") + curl_easy_strerror(global.code);
}

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The host of a well-formed http/https address, or an error text.
bool ParseAddress(std::string_view url, std::string& host, std::string& error)
{
    // UrlFree releases the handle on every return path below.
    std::unique_ptr<CURLU, UrlFree> handle(curl_url());
    if (!handle) {
        error = "out of memory";
        return false;
    }
    const std::string text(url);
    if (text.empty()) {
        error = "URL vacía";
        return false;
    }
    if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        error = std::string("URL mal formada: ") + curl_url_strerror(rc);
        return false;
    }
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        error = "URL sin esquema";
        return false;
    }
    const std::string schemeText = Lower(scheme);
    curl_free(scheme);
    // The scheme is compared in lower case, so "HTTPS" passes; any other scheme is refused before
    // libcurl is asked to connect.
    if (schemeText != "http" && schemeText != "https") {
        error = "Esquema no soportado: " + schemeText;
        return false;
    }
    char* hostPart = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &hostPart, 0) != CURLUE_OK) {
        error = "URL sin servidor";
        return false;
    }
    host = hostPart;
    curl_free(hostPart);
    return true;
}

// Names of the reserved top-level domain "invalid" never resolve.
bool IsReservedInvalid(std::string host)
{
    host = Lower(host);
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    // Trailing dots are removed first, so "host.invalid." counts. The length test needs at least
    // one character before the 8-character ".invalid".
    return host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"));
}

} // namespace

struct HttpRequestCallbacks {
    static size_t Body(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        // Computes the room left without unsigned underflow. With a cap of 100 and 90 bytes held,
        // 10 remain, so a 16-byte chunk fails the transfer and sets replyTooLarge_.
        if (n > self->limits_.maxReply - std::min(self->limits_.maxReply, self->response_.size())) {
            self->replyTooLarge_ = true;
            return CURL_WRITEFUNC_ERROR;
        }
        self->response_.append(data, n);
        return n;
    }
    static size_t Header(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<HttpRequest*>(user);
        std::string_view line(data, size * count);
        const auto colon = line.find(':');
        // Status lines and the blank line that ends the headers have no colon; returning the full
        // count lets curl go on.
        if (colon == std::string_view::npos)
            return size * count;
        const std::string_view name = line.substr(0, colon);
        std::string value(line.substr(colon + 1));
        // Only the end of the value is trimmed. The space after the colon stays, which the
        // substring searches in Send tolerate.
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
        if (EqualNoCase(name, "content-type"))
            self->responseContentType_ = Lower(value);
        if (EqualNoCase(name, "content-length")) {
            // Room for the whole body at once, within the cap (curl refuses a longer one).
            const unsigned long long length = std::strtoull(value.c_str(), nullptr, 10);
            if (length <= self->limits_.maxReply)
                self->response_.reserve(size_t(length));
        }
        return size * count;
    }
    // Called when a connection (new or reused) is ready for the request, before any byte of it
    // goes out. The idle limit starts now. A second call within one send is curl about to post
    // the body again, after a kept-alive connection died under it (the peer may already have
    // acted on it): refused, the send fails instead.
    static int Connected(void* user, char*, char*, int, int)
    {
        auto* self = static_cast<HttpRequest*>(user);
        if (self->connected_) {
            self->resendRefused_ = true;
            return CURL_PREREQFUNC_ABORT;
        }
        self->connected_ = true;
        self->lastActivity_ = std::chrono::steady_clock::now();
        return CURL_PREREQFUNC_OK;
    }
    // Fails the transfer when, once connected, no byte went either way for the idle limit.
    static int Progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
    {
        auto* self = static_cast<HttpRequest*>(user);
        if (!self->connected_)
            return 0;
        const auto now = std::chrono::steady_clock::now();
        // Counts both directions together, so movement either way restarts the idle clock. Send
        // sets lastMoved_ to -1, so the first call after connecting always counts as movement.
        const curl_off_t moved = downloaded + uploaded;
        if (moved != self->lastMoved_) {
            self->lastMoved_ = moved;
            self->lastActivity_ = now;
            return 0;
        }
        // For example, with idle at 30000 ms, a connection silent for 30 s returns 1. curl reports
        // that as CURLE_ABORTED_BY_CALLBACK, and Send recognises it through idleExpired_.
        if (now - self->lastActivity_ >= self->limits_.idle) {
            self->idleExpired_ = true;
            return 1;
        }
        return 0;
    }
};

HttpRequest::HttpRequest()
{
    // A failed set-up leaves curl_ null and keeps the text, which each later Open reports.
    setUpError_ = EnsureCurlGlobal();
    if (setUpError_.empty()) {
        curl_ = curl_easy_init();
        if (!curl_)
            setUpError_ = "curl_easy_init failed";
    }
}

HttpRequest::~HttpRequest()
{
    if (curl_)
        curl_easy_cleanup(static_cast<CURL*>(curl_));
}

bool HttpRequest::Fail(std::string text)
{
    error_ = std::move(text);
    return false;
}

bool HttpRequest::Open(std::string_view method, std::string_view url)
{
    // Every Open clears the previous headers, reply and error first, so an Open that fails leaves
    // none of them behind.
    opened_ = false;
    headers_.clear();
    response_.clear();
    responseContentType_.clear();
    error_.clear();
    status_ = 0;
    if (!curl_)
        return Fail("sin objeto HTTP: " + setUpError_);
    if (!EqualNoCase(method, "POST"))
        return Fail("Método no soportado: " + std::string(method));
    // The address is parsed only when it differs from the last one accepted, so repeated sends to
    // one URL skip the parse.
    if (checkedUrl_.empty() || url != checkedUrl_) {
        std::string host;
        std::string error;
        if (!ParseAddress(url, host, error))
            return Fail(error);
        // Fails with a resolver-style message and does no lookup.
        if (IsReservedInvalid(host))
            return Fail("Could not resolve host: " + host);
        checkedUrl_ = std::string(url);
    }
    url_ = std::string(url);
    opened_ = true;
    return true;
}

bool HttpRequest::SetRequestHeader(std::string_view name, std::string_view value)
{
    if (!opened_)
        return Fail("la solicitud no está abierta");
    const auto bad = [](char c) { return c == '\r' || c == '\n'; };
    // Each header must stay one "Name: value" line, so a CR or LF anywhere, or a colon in the
    // name, is refused.
    if (name.empty() || std::any_of(name.begin(), name.end(), bad) || std::any_of(value.begin(), value.end(), bad)
        || name.find(':') != std::string_view::npos)
        return Fail("encabezado no válido: " + std::string(name));
    headers_.emplace_back(std::string(name), std::string(value));
    return true;
}

// The options every request of this handle shares, set once (error buffer first).
int HttpRequest::Configure()
{
    CURL* curl = static_cast<CURL*>(curl_);
    CURLcode rc = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        // Each option is set only while all the earlier ones succeeded, so rc ends up holding the
        // first failure.
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(curl, option, value);
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer_);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_POST, 1L);
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_FAILONERROR, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_TCP_KEEPALIVE, 1L);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &HttpRequestCallbacks::Progress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(this));
    set(CURLOPT_WRITEFUNCTION, &HttpRequestCallbacks::Body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_HEADERFUNCTION, &HttpRequestCallbacks::Header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_PREREQFUNCTION, &HttpRequestCallbacks::Connected);
    set(CURLOPT_PREREQDATA, static_cast<void*>(this));
    // On any failure configured_ stays false, and the next Send tries the whole set again.
    configured_ = rc == CURLE_OK;
    return rc;
}

bool HttpRequest::Send(std::string_view body)
{
    if (!opened_)
        return Fail("la solicitud no está abierta");
    // Each Open allows only one Send; a new Send needs a new Open.
    opened_ = false;
    response_.clear();
    responseContentType_.clear();
    status_ = 0;
    errorBuffer_[0] = '\0';

    CURL* curl = static_cast<CURL*>(curl_);
    std::unique_ptr<curl_slist, SlistFree> list;
    for (const auto& [name, value] : headers_) {
        std::string line = name + ": ";
        // A caller's Content-Length is replaced by the real body size, so it always agrees with
        // POSTFIELDSIZE.
        if (EqualNoCase(name, "Content-Length")) {
            line += std::to_string(body.size());
        } else {
            line += value;
        }
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (!grown)
            return Fail("out of memory");
        // curl_slist_append returns the head of the grown list, which is the old head when there
        // was one. Releasing first keeps reset from freeing the list it is taking back.
        list.release();
        list.reset(grown);
    }
    // No "Expect: 100-continue" round trip before the body.
    curl_slist* grown = curl_slist_append(list.get(), "Expect:");
    if (!grown)
        return Fail("out of memory");
    list.release();
    list.reset(grown);

    // Configure's options stay on the handle between sends; only the per-send options below are
    // set every time.
    CURLcode rc = configured_ ? CURLE_OK : static_cast<CURLcode>(Configure());
    const auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(curl, option, value);
    };
    set(CURLOPT_URL, url_.c_str());
    set(CURLOPT_POSTFIELDS, body.data());
    set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    set(CURLOPT_HTTPHEADER, list.get());
    set(CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connect.count()));
    set(CURLOPT_TIMEOUT_MS, long(limits_.total.count()));
    set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxReply));
    // The header list is freed on return, so the handle is cleared of it before failing.
    if (rc != CURLE_OK) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
        return Fail(std::string("curl_easy_setopt: ") + curl_easy_strerror(rc));
    }

    // The callback state is reset just before the transfer, because Connected and Progress read it
    // from the first call.
    connected_ = false;
    resendRefused_ = false;
    lastMoved_ = -1;
    idleExpired_ = false;
    replyTooLarge_ = false;
    rc = curl_easy_perform(curl);
    // Neither the header list nor the body outlives this call, so both pointers are removed from
    // the handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    if (rc != CURLE_OK) {
        response_.clear();
        response_.shrink_to_fit();
        // Order matters: an idle abort and a refused resend both come back as aborted-by-callback,
        // so the flags tell them apart. curl's own text comes last.
        if (rc == CURLE_ABORTED_BY_CALLBACK && idleExpired_)
            return Fail("Operation timed out: no data for " + std::to_string(limits_.idle.count()) + " ms");
        if (resendRefused_)
            return Fail("Connection died after the request went out; not sent again");
        if (replyTooLarge_ || rc == CURLE_FILESIZE_EXCEEDED)
            return Fail("Reply larger than " + std::to_string(limits_.maxReply) + " bytes");
        return Fail(errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(rc)));
    }
    // status_ takes any HTTP code, 4xx and 5xx included, because FAILONERROR is off; Send still
    // returns true for them.
    if (rc = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status_); rc != CURLE_OK) {
        response_.clear();
        return Fail(std::string("curl_easy_getinfo: ") + curl_easy_strerror(rc));
    }
    // A substring search on the lower-cased header value; any other charset, or none, leaves the
    // reply bytes as received.
    if (responseContentType_.find("charset=windows-1252") != std::string::npos
        || responseContentType_.find("charset=iso-8859-1") != std::string::npos)
        response_ = Cp1252ToUtf8(response_);
    return true;
}

} // namespace platform
