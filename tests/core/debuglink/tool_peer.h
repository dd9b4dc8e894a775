#pragma once
// The development tool's end of the debug link, for the tests: plain POSIX sockets on the
// loopback network only. Every wait is bounded; a wait that runs out counts as a failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace debuglink_test {

constexpr std::uint32_t kLoopback = 0x7f000001u;
// A second loopback address; Linux routes all of 127.0.0.0/8 on the loopback interface.
constexpr std::uint32_t kOtherLoopback = 0x7f000002u;

// The upper bound of any one wait, in milliseconds. Passing tests never come near it.
constexpr int kWaitLimitMs = 5000;

// A frame as it goes over the wire: little-endian length, then the message.
std::string Frame(std::string_view message);
// Only a length word declaring `length` bytes.
std::string LengthWord(std::size_t length);

// Calls step until done is true, at most for the wait limit.
bool RepeatUntil(const std::function<void()>& step, const std::function<bool()>& done);

class ToolPeer {
public:
    ToolPeer() = default;
    ToolPeer(const ToolPeer&) = delete;
    ToolPeer& operator=(const ToolPeer&) = delete;
    ~ToolPeer();

    // Connects to 127.0.0.1:port from the loopback address `from`. False when the socket cannot
    // be bound to `from` or the connection is not made in time.
    bool Connect(std::uint16_t port, std::uint32_t from = kLoopback);
    // Sends every byte. pump runs while the link's side is full, so a single-threaded test can
    // drain it.
    bool SendAll(std::string_view bytes, const std::function<void()>& pump = nullptr);
    // The next message (without its length word), or nothing when none arrives in time.
    std::optional<std::string> ReceiveMessage();
    // True when the other side closes the connection (end of stream or reset) in time; pump
    // runs between the waits.
    bool WaitClosed(const std::function<void()>& pump = nullptr);
    // True when nothing can be read right now.
    bool NothingWaiting();
    // Takes over a connected socket.
    void Adopt(int fd);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string pending_;
};

// A socket bound to 127.0.0.1 on a port the system picks, for the link's connect mode.
class ToolListener {
public:
    ToolListener();
    ~ToolListener();
    ToolListener(const ToolListener&) = delete;
    ToolListener& operator=(const ToolListener&) = delete;

    bool IsBound() const { return fd_ >= 0; }
    std::uint16_t Port() const { return port_; }
    bool Listen();
    // Takes the pending connection, waiting at most the limit while pump runs.
    bool Accept(ToolPeer& peer, const std::function<void()>& pump);

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace debuglink_test
