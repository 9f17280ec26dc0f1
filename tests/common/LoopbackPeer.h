/*
 * One thread accepts connections and starts a worker thread for each; each worker runs the
 * read-and-answer loop for its own socket. All threads share the request log, the connection count
 * and the list of open sockets, guarded by one mutex. The script is called from the worker threads
 * with the request's number, after that request is logged and before its body is read, so it must
 * be callable from any thread and concurrently. Requests and Connections may be read while
 * requests are in flight; each returns a copy or a value taken under the lock.
 */
#pragma once
// A raw HTTP/1.1 peer on 127.0.0.1 for transport tests: it reads each request and, by a script,
// answers it on the kept-alive connection, closes the connection once the whole request is read
// without answering, or closes half-way through reading the body. It counts what arrived.
//
//   peer::LoopbackPeer p([](int n) { return n == 2 ? peer::Step{peer::Action::CloseAfterRequest}
//                                                  : peer::Step{peer::Action::Answer, reply}; });
//   url = p.Url();
//   ... p.Received() ...
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peer {

enum class Action {
    Answer,            // 200 with the step's body, connection kept
    CloseAfterRequest, // reads the whole request, closes without a byte of answer
    CloseHalfway,      // reads the head and half the body, then closes (reset)
};

struct Step {
    Action action = Action::Answer;
    std::string body; // Answer: the reply body (text/xml)
};

struct Received {
    int number = 0;     // 1-based over all requests
    int connection = 0; // 1-based over accepted connections
    bool complete = false;
    std::string body;   // what was read of the body
};

class LoopbackPeer {
public:
    using Script = std::function<Step(int number)>;

    explicit LoopbackPeer(Script script) : script_(std::move(script))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        // The zeroed address leaves port 0, so the kernel picks a free port; getsockname reads
        // back the one chosen, which Url reports.
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, once listener_ and port_ hold their final values, since Accept reads
        // listener_ from its own thread.
        acceptor_ = std::thread([this] { Accept(); });
    }

    // Order matters here. Shutting the listener down makes the blocked accept4 fail, so Accept
    // returns. Joining it before touching workers_ means no thread is added while they are joined.
    // Shutting each still-open connection makes its worker's recv return 0, so Serve ends through
    // Forget and the joins finish.
    ~LoopbackPeer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        ::close(listener_);
        {
            std::lock_guard lock(mutex_);
            // open_ holds only the sockets whose workers have not yet called Forget.
            for (int fd : open_)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : workers_)
            t.join();
    }

    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/traza/servicio"; }

    std::vector<Received> Requests() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

    int Connections() const
    {
        std::lock_guard lock(mutex_);
        return connections_;
    }

private:
    // Each accepted socket is put in open_ and numbered under the lock before its worker starts,
    // so the destructor can reach it and connections are numbered 1, 2, 3 in accept order.
    void Accept()
    {
        while (true) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // Fails once the destructor shuts the listener down, which ends this thread.
            if (fd < 0)
                return;
            std::lock_guard lock(mutex_);
            open_.push_back(fd);
            const int connection = ++connections_;
            workers_.emplace_back([this, fd, connection] { Serve(fd, connection); });
        }
    }

    // Removes fd from open_ under the lock before closing it, so the destructor never shuts down a
    // descriptor number the system may already have handed out again.
    void Forget(int fd)
    {
        std::lock_guard lock(mutex_);
        open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
        ::close(fd);
    }

    // Returns false on end of stream (0) or on an error; callers treat both as the client being
    // gone.
    static bool ReadMore(int fd, std::string& data)
    {
        char buffer[8192];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, size_t(n));
        return true;
    }

    // The search runs on a lowered copy, but the number is parsed from the original at the same
    // offset; 17 is the length of the CRLF plus "content-length:". For example, "POST /
    // HTTP/1.1\r\nContent-Length: 42" gives 42, because strtoul skips the blank. A missing header
    // counts as no body.
    static size_t ContentLength(const std::string& head)
    {
        std::string lower(head);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }

    // Loops once per request on this connection; data keeps any bytes read past one request, so a
    // pipelined next request is not lost.
    void Serve(int fd, int connection)
    {
        std::string data;
        while (true) {
            size_t headEnd;
            while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
                if (!ReadMore(fd, data))
                    return Forget(fd);
            const size_t length = ContentLength(data.substr(0, headEnd + 2));
            const size_t bodyStart = headEnd + 4;
            Step step;
            Received record;
            {
                std::lock_guard lock(mutex_);
                record.number = int(received_.size()) + 1;
                record.connection = connection;
                received_.push_back(record);
            }
            step = script_(record.number);
            // For CloseHalfway only half the body is awaited: a 10-byte body waits for 5 bytes, a
            // 9-byte body for 4.
            const size_t wanted = step.action == Action::CloseHalfway ? length / 2 : length;
            while (data.size() < bodyStart + wanted)
                if (!ReadMore(fd, data))
                    break;
            // Capped at wanted, so bytes of a following request that were already read are not
            // counted into this body.
            const size_t got = std::min(wanted, data.size() - std::min(data.size(), bodyStart));
            {
                std::lock_guard lock(mutex_);
                received_[size_t(record.number - 1)].body = data.substr(bodyStart, got);
                // complete is false whenever reading stopped short, which includes every
                // CloseHalfway with a non-empty body.
                received_[size_t(record.number - 1)].complete = got == length;
            }
            if (step.action != Action::Answer) {
                if (step.action == Action::CloseHalfway) {
                    linger reset{1, 0}; // unread data: the close resets the connection
                    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                }
                return Forget(fd);
            }
            // Drops exactly this request, leaving any pipelined bytes for the next pass of the
            // loop.
            data.erase(0, bodyStart + length);
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml;charset=utf-8\r\nContent-Length: "
                + std::to_string(step.body.size()) + "\r\nConnection: Keep-Alive\r\n\r\n" + step.body;
            // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
            // process; a short or failed send ends the connection.
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != ssize_t(reply.size()))
                return Forget(fd);
        }
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::vector<int> open_;
    std::vector<Received> received_;
    int connections_ = 0;
};

// A SOAP 1.1 envelope whose Body holds `content`.
inline std::string Envelope(const std::string& content)
{
    return "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" + content
        + "</S:Body></S:Envelope>";
}

} // namespace peer
