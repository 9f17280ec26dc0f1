#include "platform/AutomationObject.h"
#include "platform/HttpRequest.h"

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
    ~RawServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (worker_.joinable())
            worker_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ws"; }
    std::string RawRequest() { return raw_.get_future().get(); }

private:
    std::string Serve()
    {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return {};
        std::string data;
        char buffer[4096];
        size_t expected = std::string::npos;
        while (true) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, size_t(n));
            const size_t headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos && expected == std::string::npos) {
                const size_t at = data.find("Content-Length: ");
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
    EXPECT_LT(type, action);
    EXPECT_LT(action, connection);
    EXPECT_LT(connection, length);
    EXPECT_EQ(raw.rfind("POST /ws HTTP/1.1\r\n", 0), 0u) << raw;
    EXPECT_EQ(raw.find("Expect:"), std::string::npos);
    EXPECT_EQ(raw.find("Content-Length", length + 1), std::string::npos); // only one
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), body);
}

TEST(HttpRequest, DecodesAWindows1252ReplyToUtf8)
{
    RawServer server(Reply("text/xml; charset=windows-1252", "<a>Espa\xF1" "a</a>"));
    HttpRequest http;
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
    EXPECT_FALSE(http.Open(GetParam().method, GetParam().url)) << GetParam().name;
    EXPECT_FALSE(http.LastError().empty()) << GetParam().name;
    EXPECT_FALSE(http.Send("<x/>")) << GetParam().name; // not opened: nothing goes out
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenRefuses,
    testing::Values(OpenCase{"empty", "POST", ""}, OpenCase{"no scheme separator", "POST", "http//127.0.0.1/x"},
                    OpenCase{"other scheme", "POST", "file:///etc/passwd"},
                    OpenCase{"reserved name", "POST", "http://nonexistent.invalid/service"},
                    OpenCase{"reserved name, upper case and final dot", "POST", "https://WS.NONEXISTENT.INVALID./s"},
                    OpenCase{"other method", "GET", "http://127.0.0.1/x"}),
    [](const testing::TestParamInfo<OpenCase>& info) { return "case" + std::to_string(info.index); });

TEST(HttpRequest, ReservedNameFailsAsAResolutionFailure)
{
    HttpRequest http;
    EXPECT_FALSE(http.Open("POST", "http://nonexistent.invalid/service"));
    EXPECT_EQ(http.LastError(), "Could not resolve host: nonexistent.invalid");
}

TEST(HttpRequest, HeadersCannotCarryLineBreaks)
{
    HttpRequest http;
    ASSERT_TRUE(http.Open("POST", "http://127.0.0.1:9/x"));
    EXPECT_FALSE(http.SetRequestHeader("SOAPAction", "a\r\nX-Injected: 1"));
    EXPECT_FALSE(http.SetRequestHeader("Bad:Name", "v"));
}

TEST(HttpRequest, ClosedPortIsAFailedSendWithCurlsText)
{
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
    EXPECT_NE(http.LastError().find("onnect"), std::string::npos) << http.LastError();
    ::close(fd);
}
