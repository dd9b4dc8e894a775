/*
 * Implements the tool's end of the link: nonblocking TCP sockets on loopback addresses, the
 * two-byte little-endian framing, and waits bounded by kWaitLimitMs. Each wait can take a pump
 * callback, which runs between short polls so a single-threaded test lets the link make progress;
 * without one, a single poll takes the whole limit. ReceiveMessage keeps partial frames in
 * pending_ across calls, and Adopt clears it when taking a new socket.
 */
#include "tests/core/debuglink/tool_peer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace debuglink_test {

namespace {

// Short waits between pump calls, so the test's own end gets its turn.
constexpr int kSliceMs = 5;

// Takes the address and port in host order and converts both to network order.
sockaddr_in Address(std::uint32_t address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

int OpenNonBlocking() {
    // Nonblocking, so connect, send and recv never stall; waits happen only in poll, where they
    // are bounded.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
}

// Waits for events on fd while pump runs; returns the events seen, 0 when the limit ran out.
short WaitFor(int fd, short events, const std::function<void()>& pump) {
    // Returns revents as they are, which may include POLLHUP or POLLERR, so callers mask for the
    // bits they need.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pump) {
            pump();
        }
        pollfd entry{fd, events, 0};
        // With a pump, each poll lasts one 5 ms slice so the pump runs again; without one, a
        // single poll waits the full limit.
        if (::poll(&entry, 1, pump ? kSliceMs : kWaitLimitMs) > 0) {
            return entry.revents;
        }
    }
    return 0;
}

} // namespace

std::string Frame(std::string_view message) {
    return LengthWord(message.size()) + std::string(message);
}

std::string LengthWord(std::size_t length) {
    // Low byte first: a length of 300 (0x12C) gives the bytes 0x2C, 0x01. Lengths above 0xFFFF
    // keep only their low 16 bits.
    return std::string{static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF)};
}

bool RepeatUntil(const std::function<void()>& step, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // step runs before done is checked, so done always sees at least one step. The poll with
        // no descriptors serves as a 5 ms sleep.
        step();
        if (done()) {
            return true;
        }
        ::poll(nullptr, 0, kSliceMs);
    }
    return false;
}

ToolPeer::~ToolPeer() {
    Close();
}

void ToolPeer::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Reset to -1, so a second Close or the destructor does not close the descriptor again.
        fd_ = -1;
    }
}

void ToolPeer::Adopt(int fd) {
    Close();
    fd_ = fd;
    // Bytes buffered from the previous socket would otherwise be taken as the start of the new
    // socket's first message.
    pending_.clear();
}

bool ToolPeer::Connect(std::uint16_t port, std::uint32_t from) {
    Close();
    fd_ = OpenNonBlocking();
    if (fd_ < 0) {
        return false;
    }
    // Room for the largest frames, so the link's sends never wait on a test that reads later.
    const int buffer = 1 << 20;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // Port 0 lets the system choose the local port; binding only fixes the source address.
    const sockaddr_in local = Address(from, 0);
    const sockaddr_in remote = Address(kLoopback, port);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        Close();
        return false;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        // EINPROGRESS means the connect is still under way. Writability marks its end, and
        // SO_ERROR then tells whether it succeeded or was refused.
        if (errno != EINPROGRESS || (WaitFor(fd_, POLLOUT, nullptr) & POLLOUT) == 0) {
            Close();
            return false;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            Close();
            return false;
        }
    }
    return true;
}

bool ToolPeer::SendAll(std::string_view bytes, const std::function<void()>& pump) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Waits for room in the socket while the pump lets the link drain it. A zero send or
            // any other error ends the loop with false.
            if ((WaitFor(fd_, POLLOUT, pump) & POLLOUT) == 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

std::optional<std::string> ToolPeer::ReceiveMessage() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    for (;;) {
        if (pending_.size() >= 2) {
            // For example, the bytes 0x05, 0x00 give a length of 5, so a whole message needs 7
            // bytes in pending_.
            const std::size_t length =
                static_cast<unsigned char>(pending_[0]) |
                (static_cast<std::size_t>(static_cast<unsigned char>(pending_[1])) << 8);
            if (pending_.size() >= 2 + length) {
                std::string message = pending_.substr(2, length);
                // Any bytes after this message stay in pending_ for the next call.
                pending_.erase(0, 2 + length);
                return message;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        pollfd entry{fd_, POLLIN, 0};
        // One deadline covers the whole call, so the time left is recomputed before each poll.
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) {
            return std::nullopt;
        }
        char buffer[8192];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Zero is end of stream, and a negative value is an error; either way no message comes.
        if (n <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ToolPeer::WaitClosed(const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Hangup and error count as events here. recv then returns 0 or a hard error, which means
        // closed, while ordinary data is discarded and the wait goes on.
        if ((WaitFor(fd_, POLLIN, pump) & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return true;
        }
    }
    return false;
}

bool ToolPeer::NothingWaiting() {
    if (!pending_.empty()) {
        return false;
    }
    pollfd entry{fd_, POLLIN, 0};
    // A zero timeout only checks; it never waits.
    return ::poll(&entry, 1, 0) == 0;
}

ToolListener::ToolListener() {
    fd_ = OpenNonBlocking();
    if (fd_ < 0) {
        return;
    }
    const sockaddr_in local = Address(kLoopback, 0);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // getsockname reads back the port the system chose for port 0.
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    port_ = ntohs(bound.sin_port);
}

ToolListener::~ToolListener() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool ToolListener::Listen() {
    // A backlog of one is enough for the single tool connection.
    return ::listen(fd_, 1) == 0;
}

bool ToolListener::Accept(ToolPeer& peer, const std::function<void()>& pump) {
    if ((WaitFor(fd_, POLLIN, pump) & POLLIN) == 0) {
        return false;
    }
    // The accepted socket is made nonblocking too, so ToolPeer's waits work on it as on its own.
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    peer.Adopt(fd);
    return true;
}

} // namespace debuglink_test
