#pragma once
#include "platform/AutomationObject.h"
#include "platform/HttpLimits.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The HTTP request object ("Microsoft.XMLHTTP"): one libcurl easy handle, reused for every
// request made through this object so that the connection stays alive between them.
// Synchronous only. TLS certificates and host names are verified. A send fails when the
// connect takes longer than its limit, when no byte moves for the idle limit once connected,
// when the whole exchange takes longer than its limit, or when the reply grows past its cap.
// A request body goes out at most once: when a kept-alive connection dies under a request,
// the send fails instead of being repeated on a new connection (the peer may have acted on
// it). Names in the reserved top-level domain ".invalid" never resolve (they are refused
// before any look-up).
//
//   HttpRequest http;
//   http.Open("POST", url);                    // false: LastError() says why
//   http.SetRequestHeader("Content-Type", "text/xml;charset=UTF-8");
//   http.Send(body);                            // false: LastError() holds curl's error text
//   http.ResponseText();
class HttpRequest : public AutomationObject {
public:
    HttpRequest();
    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // False when the handle could not be made (the object is then unusable).
    bool Valid() const { return curl_ != nullptr; }

    // Starts a request: forgets the headers and reply of the last one. Only "POST" is
    // supported. False for an empty or malformed address, a scheme other than http/https,
    // or a host that cannot resolve by rule (".invalid").
    bool Open(std::string_view method, std::string_view url);
    // Adds a header; headers go out in the order they were set. A "Content-Length"
    // header always carries the length of the body actually sent.
    bool SetRequestHeader(std::string_view name, std::string_view value);
    // Posts the body and waits for the reply. False on any transport failure (no
    // connection, time-out, dropped connection, TLS refusal); the status is not judged.
    bool Send(std::string_view body);

    long Status() const { return status_; }
    // The reply body as UTF-8 (a Windows-1252 or ISO-8859-1 charset is converted).
    const std::string& ResponseText() const { return response_; }
    // The reply body, moved out (ResponseText() is then empty).
    std::string TakeResponseText() { return std::move(response_); }
    // The detail of the last failure (curl's error buffer, or the reason Open refused).
    const std::string& LastError() const { return error_; }

    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& Limits() const { return limits_; }

private:
    bool Fail(std::string text);
    int Configure();

    void* curl_ = nullptr;
    char errorBuffer_[256] = {};
    std::string url_;
    std::string checkedUrl_; // the last address that passed Open's checks
    bool configured_ = false;
    bool opened_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string response_;
    std::string responseContentType_;
    std::string error_;
    std::string setUpError_; // why there is no libcurl handle
    long status_ = 0;
    HttpLimits limits_;
    bool connected_ = false;  // the request's connection is ready: the idle limit runs from here
    bool resendRefused_ = false;
    long long lastMoved_ = -1;
    std::chrono::steady_clock::time_point lastActivity_;
    bool idleExpired_ = false;
    bool replyTooLarge_ = false;

    friend struct HttpRequestCallbacks;
};

} // namespace platform
