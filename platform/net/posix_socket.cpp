/*
 * Thin wrappers over the BSD socket calls for IPv4 TCP, taking addresses and ports in host byte
 * order and turning them into network order inside a sockaddr_in. Accept, Receive, Send and Poll
 * repeat a call that was cut short by a signal (EINTR), so callers see EINTR only from Connect,
 * Close and the others that pass it on. Poll converts its own bit set to pollfd events before the
 * wait and converts the revents back afterwards. No state is kept between calls; each result is
 * the system call's, with errno left as the call set it.
 */
#include "platform/net/posix_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace posix_socket {

namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

} // namespace

int OpenTcp() {
    // SOCK_CLOEXEC is set at creation, so no window exists between socket and a later fcntl in
    // which an exec could inherit the descriptor.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return -1;
    }
    // A failing SO_REUSEADDR is ignored; the socket is still returned and only rebinding over
    // TIME_WAIT is lost.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return fd;
}

int Bind(int fd, std::uint32_t address, std::uint16_t port) {
    const sockaddr_in sa = MakeAddress(address, port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

int Listen(int fd, int backlog) {
    return ::listen(fd, backlog);
}

int Accept(int fd, std::uint32_t* address, std::uint16_t* port) {
    // accept4 takes the new socket's flags explicitly, so the listener's O_NONBLOCK is read here
    // and copied over.
    const int listener_flags = ::fcntl(fd, F_GETFL);
    if (listener_flags < 0) {
        return -1;
    }
    const int flags = SOCK_CLOEXEC | ((listener_flags & O_NONBLOCK) != 0 ? SOCK_NONBLOCK : 0);
    sockaddr_in sa{};
    // length is in-out for accept4; it starts at the full size of sa so a whole IPv4 address fits.
    socklen_t length = sizeof sa;
    int accepted;
    do {
        accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&sa), &length, flags);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
        return -1;
    }
    // Either out pointer may be null to skip that part of the peer's address.
    if (address != nullptr) {
        *address = ntohl(sa.sin_addr.s_addr);
    }
    if (port != nullptr) {
        *port = ntohs(sa.sin_port);
    }
    return accepted;
}

int Connect(int fd, std::uint32_t address, std::uint16_t port) {
    const sockaddr_in sa = MakeAddress(address, port);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
}

long Receive(int fd, void* buffer, std::size_t size, bool peek, bool out_of_band) {
    // Both flags may be combined, giving MSG_PEEK | MSG_OOB.
    const int flags = (peek ? MSG_PEEK : 0) | (out_of_band ? MSG_OOB : 0);
    ssize_t got;
    do {
        got = ::recv(fd, buffer, size, flags);
    } while (got < 0 && errno == EINTR);
    // A return of 0 with size above 0 means the peer closed its side; -1 leaves errno as recv set
    // it after a non-EINTR failure.
    return static_cast<long>(got);
}

long Send(int fd, const void* data, std::size_t size) {
    ssize_t sent;
    do {
        // With MSG_NOSIGNAL a write to a closed connection fails with EPIPE instead of stopping
        // the process.
        sent = ::send(fd, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return static_cast<long>(sent);
}

int Close(int fd) {
    // close is not repeated on EINTR here; its result and errno go straight to the caller.
    return ::close(fd);
}

int SetNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) {
        return -1;
    }
    // Only O_NONBLOCK changes; all other status flags read by F_GETFL are written back as they
    // were.
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    // When the bit is already as wanted, F_SETFL is skipped and 0 is returned.
    return wanted == flags ? 0 : ::fcntl(fd, F_SETFL, wanted);
}

int LocalName(int fd, std::uint32_t* address, std::uint16_t* port) {
    sockaddr_in sa{};
    socklen_t length = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
        return -1;
    }
    // A socket of another family is refused so callers only ever receive an IPv4 address. Both out
    // pointers must be non-null here, unlike in Accept.
    if (sa.sin_family != AF_INET) {
        errno = EAFNOSUPPORT;
        return -1;
    }
    *address = ntohl(sa.sin_addr.s_addr);
    *port = ntohs(sa.sin_port);
    return 0;
}

int Poll(PollEntry* entries, std::size_t count, int timeout_ms) {
    // With count 0 the array is empty and poll only waits out the timeout.
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].fd;
        fds[i].events = static_cast<short>(((entries[i].wanted & kPollRead) != 0 ? POLLIN : 0) |
                                           ((entries[i].wanted & kPollWrite) != 0 ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    int ready;
    do {
        // A retried wait starts again with the full timeout_ms, not the time left.
        ready = ::poll(fds.data(), static_cast<nfds_t>(count), timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const short r = fds[i].revents;
        // Every entry's results are overwritten, to 0 when nothing happened; error, hang-up and
        // invalid bits come back even though they cannot be asked for.
        entries[i].results = ((r & POLLIN) != 0 ? kPollRead : 0u) | ((r & POLLOUT) != 0 ? kPollWrite : 0u) |
                             ((r & POLLERR) != 0 ? kPollError : 0u) |
                             ((r & POLLHUP) != 0 ? kPollHangUp : 0u) |
                             ((r & POLLNVAL) != 0 ? kPollInvalid : 0u);
    }
    return ready;
}

} // namespace posix_socket
