/*
 * Drives HttpRequest against loopback servers made of raw sockets and against LoopbackPeer.
 * RawServer accepts one connection on a worker thread. It reads until the headers and the body
 * counted by Content-Length are in, answers with a fixed reply, and hands the raw bytes to the
 * test through a promise. The tests check header order, a single true Content-Length, charset
 * decoding of the reply, the addresses and methods Open refuses, header injection and a closed
 * port. They also check that a failed request is never posted twice on a kept-alive connection,
 * and the connect and no-data limits.
 */
#include "platform/AutomationObject.h"
#include "platform/HttpRequest.h"
#include "common/LoopbackPeer.h"
#include "common/CaseName.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

using platform::HttpRequest;

namespace {

// A one-shot loopback HTTP server that keeps the raw request and answers with `reply`.
class RawServer {
public:
    explicit RawServer(std::string reply) : reply_(std::move(reply))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        worker_ = std::thread([this] { raw_.set_value(Serve()); });
    }
    // Shutting the listener down wakes an accept that never got a connection, so join cannot hang
    // when a test ends before connecting.
    ~RawServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (worker_.joinable())
            worker_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ws"; }
    // Blocks until Serve has answered. A promise gives its future only once, so each server's
    // request is read once.
    std::string RawRequest() { return raw_.get_future().get(); }

private:
    std::string Serve()
    {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return {};
        std::string data;
        char buffer[4096];
        // Stays npos until the end of the headers is seen, then holds the total byte count the
        // request must reach.
        size_t expected = std::string::npos;
        while (true) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            // A closed or failed connection ends the read with whatever has arrived.
            if (n <= 0)
                break;
            data.append(buffer, size_t(n));
            const size_t headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos && expected == std::string::npos) {
                const size_t at = data.find("Content-Length: ");
                // Example: headers ending at offset 200 with "Content-Length: 17" give expected =
                // 200 + 4 + 17 = 221. Without that header the body is taken as empty, and the
                // match is case-sensitive.
                const size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
                expected = headerEnd + 4 + length;
            }
            if (expected != std::string::npos && data.size() >= expected)
                break;
        }
        ::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        ::close(connection);
        return data;
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread worker_;
    std::promise<std::string> raw_;
};

// Always status 500 with Connection: close, so the tests see that a non-2xx status still gives a
// successful Send with the body readable.
std::string Reply(const std::string& contentType, const std::string& body)
{
    return "HTTP/1.1 500 Internal Server Error\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(HttpRequest, SendsTheHeadersInTheOrderSetAndTheBodyAsGiven)
{
    RawServer server(Reply("text/xml;charset=utf-8", "<ok/>"));
    HttpRequest http;
    ASSERT_TRUE(http.Open("POST", server.Url())) << http.LastError();
    ASSERT_TRUE(http.SetRequestHeader("Content-Type", "text/xml;charset=UTF-8"));
    ASSERT_TRUE(http.SetRequestHeader("SOAPAction", server.Url() + "/getConsultaStock"));
    ASSERT_TRUE(http.SetRequestHeader("Connection", "Keep-Alive"));
    ASSERT_TRUE(http.SetRequestHeader("Content-Length", "999")); // always the real length
    const std::string body = "<a>Contraseña</a>";
    ASSERT_TRUE(http.Send(body)) << http.LastError();
    EXPECT_EQ(http.Status(), 500);
    EXPECT_EQ(http.ResponseText(), "<ok/>");

    const std::string raw = server.RawRequest();
    const size_t type = raw.find("Content-Type: text/xml;charset=UTF-8\r\n");
    const size_t action = raw.find("SOAPAction: " + server.Url() + "/getConsultaStock\r\n");
    const size_t connection = raw.find("Connection: Keep-Alive\r\n");
    const size_t length = raw.find("Content-Length: " + std::to_string(body.size()) + "\r\n");
    ASSERT_NE(type, std::string::npos) << raw;
    ASSERT_NE(action, std::string::npos) << raw;
    ASSERT_NE(connection, std::string::npos) << raw;
    ASSERT_NE(length, std::string::npos) << raw;
    // Header order must follow the SetRequestHeader calls: Content-Type, SOAPAction, Connection,
    // then Content-Length.
    EXPECT_LT(type, action);
    EXPECT_LT(action, connection);
    EXPECT_LT(connection, length);
    // rfind from position 0 matches only at the start, so the request line must be the first line,
    // with the method in upper case and the path from the URL.
    EXPECT_EQ(raw.rfind("POST /ws HTTP/1.1\r\n", 0), 0u) << raw;
    // With no Expect header, the body goes out without waiting for a 100 Continue.
    EXPECT_EQ(raw.find("Expect:"), std::string::npos);
    EXPECT_EQ(raw.find("Content-Length", length + 1), std::string::npos); // only one
    // The body follows the blank line byte for byte, its UTF-8 ñ not re-encoded.
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), body);
}

TEST(HttpRequest, DecodesAWindows1252ReplyToUtf8)
{
    // 0xF1 is ñ in windows-1252. The charset parameter, written here with a space after the
    // semicolon, must select that decoding.
    RawServer server(Reply("text/xml; charset=windows-1252", "<a>Espa\xF1" "a</a>"));
    HttpRequest http;
    // A lower-case method name is accepted.
    ASSERT_TRUE(http.Open("post", server.Url()));
    ASSERT_TRUE(http.Send("<x/>")) << http.LastError();
    EXPECT_EQ(http.ResponseText(), "<a>España</a>");
    server.RawRequest();
}

struct OpenCase {
    const char* name;
    const char* method;
    const char* url;
};

class OpenRefuses : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenRefuses, WithAReason)
{
    HttpRequest http;
    // Each refused Open must leave a non-empty LastError and nothing opened, so the following Send
    // fails as well.
    EXPECT_FALSE(http.Open(GetParam().method, GetParam().url)) << GetParam().name;
    EXPECT_FALSE(http.LastError().empty()) << GetParam().name;
    EXPECT_FALSE(http.Send("<x/>")) << GetParam().name; // not opened: nothing goes out
}

// The .invalid top-level name is reserved and never resolves. Upper case and a trailing dot must
// still be recognised as the same name, and GET is not among the methods Open takes.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenRefuses,
    testing::Values(OpenCase{"empty", "POST", ""}, OpenCase{"no scheme separator", "POST", "http//127.0.0.1/x"},
                    OpenCase{"other scheme", "POST", "file:///etc/passwd"},
                    OpenCase{"reserved name", "POST", "http://nonexistent.invalid/service"},
                    OpenCase{"reserved name, upper case and final dot", "POST", "https://WS.NONEXISTENT.INVALID./s"},
                    OpenCase{"other method", "GET", "http://127.0.0.1/x"}),
    casos::PorNombre());

TEST(HttpRequest, ReservedNameFailsAsAResolutionFailure)
{
    HttpRequest http;
    EXPECT_FALSE(http.Open("POST", "http://nonexistent.invalid/service"));
    // The refusal is worded as an unresolvable host, naming only the host without scheme or path.
    EXPECT_EQ(http.LastError(), "Could not resolve host: nonexistent.invalid");
}

TEST(HttpRequest, HeadersCannotCarryLineBreaks)
{
    HttpRequest http;
    // Open succeeds here without contacting port 9, so only header validation runs.
    ASSERT_TRUE(http.Open("POST", "http://127.0.0.1:9/x"));
    // CR LF in a value would start a new header line, and a colon in a name would split name from
    // value.
    EXPECT_FALSE(http.SetRequestHeader("SOAPAction", "a\r\nX-Injected: 1"));
    EXPECT_FALSE(http.SetRequestHeader("Bad:Name", "v"));
}

TEST(HttpRequest, ClosedPortIsAFailedSendWithCurlsText)
{
    // Bound but never listening: the port stays reserved so nothing else takes it, and a connect
    // to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    HttpRequest http;
    ASSERT_TRUE(http.Open("POST", "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x"));
    EXPECT_FALSE(http.Send("<x/>"));
    // Searching for "onnect" matches both "Connect" and "connect" in curl's message.
    EXPECT_NE(http.LastError().find("onnect"), std::string::npos) << http.LastError();
    ::close(fd);
}

// ---- a request goes out at most once ----

namespace {

std::string OkReply()
{
    // A SOAP envelope from LoopbackPeer whose body holds a true result.
    return peer::Envelope("<r><resultado>true</resultado></r>");
}

bool Post(HttpRequest& http, const std::string& url, const std::string& body)
{
    // Open, one header and Send, stopping at the first failure. Callers reuse one HttpRequest, so
    // a kept-alive connection carries over between calls.
    return http.Open("POST", url) && http.SetRequestHeader("Content-Type", "text/xml;charset=UTF-8")
        && http.Send(body);
}

} // namespace

struct DroppedCase {
    const char* name;
    peer::Action action;
    int failing; // which request of three meets it (1: a new connection; 2, 3: a reused one)
};

class DroppedConnection : public testing::TestWithParam<DroppedCase> {};

TEST_P(DroppedConnection, FailsTheSendWithoutPostingTheRequestAgain)
{
    const DroppedCase& c = GetParam();
    peer::LoopbackPeer server([&](int n) {
        // The peer numbers requests from 1. The failing one gets the case's action and no reply,
        // and the others get a normal answer.
        return n == c.failing ? peer::Step{c.action, {}} : peer::Step{peer::Action::Answer, OkReply()};
    });
    HttpRequest http;
    // The body is over 4000 bytes, enough for the peer to drop the connection part-way through it.
    // The appended number tells the three requests apart.
    const std::string body = "<sale>" + std::string(4000, 'x') + "</sale>";
    for (int i = 1; i <= 3; ++i) {
        const bool sent = Post(http, server.Url(), body + std::to_string(i));
        EXPECT_EQ(sent, i != c.failing) << c.name << ", request " << i << ": " << http.LastError();
    }
    const std::vector<peer::Received> received = server.Requests();
    ASSERT_EQ(received.size(), 3u) << c.name; // the failed one arrived once, never twice
    for (int i = 1; i <= 3; ++i) {
        const peer::Received& r = received[size_t(i - 1)];
        // Only a connection closed half-way leaves an incomplete request. One closed after the
        // whole request leaves it complete though unanswered.
        EXPECT_EQ(r.complete, !(i == c.failing && c.action == peer::Action::CloseHalfway)) << c.name << " " << i;
        if (r.complete) {
            EXPECT_EQ(r.body, body + std::to_string(i)) << c.name;
        }
    }
    // Kept alive up to the failure; a new connection only after it.
    for (int i = 1; i <= c.failing; ++i)
        EXPECT_EQ(received[size_t(i - 1)].connection, 1) << c.name << " " << i;
    // When a request follows the failure it must arrive on a later connection, since the first one
    // is gone.
    if (c.failing < 3) {
        EXPECT_GT(received[size_t(c.failing)].connection, 1) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LoopbackPeer, DroppedConnection,
    testing::Values(DroppedCase{"closed after the whole first request", peer::Action::CloseAfterRequest, 1},
                    DroppedCase{"closed after the whole request on a reused connection",
                                peer::Action::CloseAfterRequest, 2},
                    DroppedCase{"closed after the last request on a reused connection",
                                peer::Action::CloseAfterRequest, 3},
                    DroppedCase{"closed half-way through the first request", peer::Action::CloseHalfway, 1},
                    DroppedCase{"closed half-way on a reused connection", peer::Action::CloseHalfway, 2}),
    casos::PorNombre());

TEST(HttpRequest, KeepsOneConnectionForEveryRequest)
{
    // Five requests in a row, all answered, must travel on a single connection.
    peer::LoopbackPeer server([](int) { return peer::Step{peer::Action::Answer, OkReply()}; });
    HttpRequest http;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Post(http, server.Url(), "<x/>")) << http.LastError();
    EXPECT_EQ(http.ResponseText(), OkReply());
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_EQ(server.Connections(), 1);
}

// ---- the connect limit and the no-data limit ----

namespace {

// A listener whose accept queue is full: a new connection is never completed.
class StalledListener {
public:
    // With a backlog of 0 and an accept queue that is never drained, the two non-blocking fillers
    // take the queue's places. A further connect's handshake is then left unanswered and stays
    // pending.
    StalledListener()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~StalledListener()
    {
        for (int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int listener_ = -1;
    int port_ = 0;
    int fillers_[2] = {-1, -1};
};

platform::HttpLimits ShortLimits(int connectMs, int idleMs)
{
    platform::HttpLimits limits;
    limits.connect = std::chrono::milliseconds(connectMs);
    limits.idle = std::chrono::milliseconds(idleMs);
    // The 20 s total limit is far above both tests' limits, so only the connect or the no-data
    // limit can end them.
    limits.total = std::chrono::milliseconds(20000);
    return limits;
}

} // namespace

TEST(HttpRequest, AConnectThatNeverCompletesRunsToTheConnectLimitNotTheNoDataLimit)
{
    StalledListener server;
    HttpRequest http;
    http.SetLimits(ShortLimits(1200, 200));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Post(http, server.Url(), "<x/>"));
    // The elapsed time must reach the 1200 ms connect limit. A 200 ms no-data limit applied while
    // connecting would end the attempt sooner and name "no data".
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_EQ(http.LastError().find("no data"), std::string::npos) << http.LastError();
    EXPECT_NE(http.LastError().find("onnect"), std::string::npos) << http.LastError();
}

TEST(HttpRequest, OnceConnectedTheNoDataLimitEndsASilentPeer)
{
    // Accepted by the kernel's queue, never read nor answered.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 4);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // The kernel completes the handshake from its queue though nothing accepts. Connect succeeds
    // and the request goes out, but no byte ever returns, so the 300 ms no-data limit ends it well
    // before the 5000 ms connect limit.
    HttpRequest http;
    http.SetLimits(ShortLimits(5000, 300));
    EXPECT_FALSE(Post(http, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", "<x/>"));
    // The error must name the no-data limit with its value in milliseconds.
    EXPECT_NE(http.LastError().find("no data for 300 ms"), std::string::npos) << http.LastError();
    ::close(listener);
}
