#pragma once
#include <chrono>
#include <cstddef>

namespace platform {

// How long a send may wait and how much it may take in.
struct HttpLimits {
    std::chrono::milliseconds connect{60000}; // to establish the connection
    std::chrono::milliseconds idle{30000};    // without any byte either way, once connected
    std::chrono::milliseconds total{120000};  // the whole exchange, connect included
    size_t maxReply = size_t(64) << 20;       // bytes of reply body
};

} // namespace platform
