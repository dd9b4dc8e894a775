/*
 * Implements the Windows socket calls over posix_socket, using the descriptor number itself as the
 * SOCKET value. Each call first turns the handle into a descriptor with Descriptor, checks pointer
 * and length arguments the way Windows does, then calls the POSIX wrapper. Failures are recorded
 * as a WSA error code in a per-thread last error and reported as SOCKET_ERROR or INVALID_SOCKET;
 * WSAGetLastError reads that code back. Addresses cross between the caller's sockaddr bytes and
 * host-order numbers only through ReadAddress and WriteAddress, which copy with memcpy.
 */
#include "platform/net/winsock.h"

#include "platform/net/posix_socket.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace winsock {

namespace {

// Only failures write this; a successful call leaves the previous code in place. Being
// thread_local, each thread sees just its own failures.
thread_local int g_last_error = 0;

// Any errno not listed below falls through to WSAEINVAL.
int ErrorFromErrno(int error) {
    switch (error) {
    case EINTR:
        return WSAEINTR;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    // EWOULDBLOCK is only given a case of its own where it differs from EAGAIN, since equal values
    // would be a duplicate case label.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: // a non-blocking connect under way
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEALREADY;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}

// Returns SOCKET_ERROR so a call can write "return Fail(code)" in one step.
int Fail(int wsa_error) {
    g_last_error = wsa_error;
    return SOCKET_ERROR;
}

int FailFromErrno() {
    return Fail(ErrorFromErrno(errno));
}

// The descriptor behind a socket handle, or -1 (with the error set) when it cannot be one.
int Descriptor(SOCKET s) {
    // INVALID_SOCKET and any handle above INT_MAX, such as 0x80000000, cannot be an int
    // descriptor; checking them here keeps the cast below from wrapping.
    if (s == INVALID_SOCKET || s > static_cast<SOCKET>(INT_MAX)) {
        g_last_error = WSAENOTSOCK;
        return -1;
    }
    return static_cast<int>(s);
}

// Reads an IPv4 address given as a sockaddr; false (with the error set) when it is not one.
bool ReadAddress(const sockaddr* name, int namelen, u_long* address, u_short* port) {
    // The length is checked before copying, so exactly sizeof(sockaddr_in) bytes are read; a
    // longer namelen is accepted and its extra bytes ignored. memcpy avoids reading a sockaddr
    // through a sockaddr_in pointer.
    if (name == nullptr || namelen < static_cast<int>(sizeof(sockaddr_in))) {
        g_last_error = WSAEFAULT;
        return false;
    }
    sockaddr_in in;
    std::memcpy(&in, name, sizeof in);
    if (in.sin_family != AF_INET) {
        g_last_error = WSAEAFNOSUPPORT;
        return false;
    }
    *address = ntohl(in.sin_addr.s_addr);
    *port = ntohs(in.sin_port);
    return true;
}

// Writes an IPv4 address into the caller's sockaddr; false (with the error set) when it is too small.
bool WriteAddress(sockaddr* name, int* namelen, u_long address, u_short port) {
    // A null name means the caller wants no address, which counts as success; namelen is then left
    // untouched.
    if (name == nullptr) {
        return true;
    }
    if (namelen == nullptr || *namelen < static_cast<int>(sizeof(sockaddr_in))) {
        g_last_error = WSAEFAULT;
        return false;
    }
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    std::memcpy(name, &in, sizeof in);
    *namelen = static_cast<int>(sizeof in);
    return true;
}

} // namespace

SOCKET socket(int af, int type, int protocol) {
    // Only IPv4 stream sockets over TCP are supported; protocol 0 selects TCP.
    if (af != AF_INET) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM || (protocol != 0 && protocol != IPPROTO_TCP)) {
        Fail(WSAEOPNOTSUPP);
        return INVALID_SOCKET;
    }
    const int fd = posix_socket::OpenTcp();
    if (fd < 0) {
        FailFromErrno();
        return INVALID_SOCKET;
    }
    return static_cast<SOCKET>(fd);
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    const int fd = Descriptor(s);
    u_long address;
    u_short port;
    // Descriptor and ReadAddress have already set the last error, so SOCKET_ERROR is returned
    // without calling Fail.
    if (fd < 0 || !ReadAddress(name, namelen, &address, &port)) {
        return SOCKET_ERROR;
    }
    return posix_socket::Bind(fd, address, port) == 0 ? 0 : FailFromErrno();
}

int listen(SOCKET s, int backlog) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    return posix_socket::Listen(fd, backlog) == 0 ? 0 : FailFromErrno();
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return INVALID_SOCKET;
    }
    // The address buffer is checked before accepting, so a too-small buffer does not take a
    // pending connection off the queue.
    if (addr != nullptr && (addrlen == nullptr || *addrlen < static_cast<int>(sizeof(sockaddr_in)))) {
        Fail(WSAEFAULT);
        return INVALID_SOCKET;
    }
    u_long address = 0;
    u_short port = 0;
    const int accepted = posix_socket::Accept(fd, &address, &port);
    if (accepted < 0) {
        FailFromErrno();
        return INVALID_SOCKET;
    }
    // The buffer was validated above, so WriteAddress cannot fail here and its result is not
    // needed.
    WriteAddress(addr, addrlen, address, port);
    return static_cast<SOCKET>(accepted);
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
    const int fd = Descriptor(s);
    u_long address;
    u_short port;
    if (fd < 0 || !ReadAddress(name, namelen, &address, &port)) {
        return SOCKET_ERROR;
    }
    if (posix_socket::Connect(fd, address, port) == 0) {
        return 0;
    }
    // An interrupted connect carries on in the background, as a non-blocking one does.
    return errno == EINTR ? Fail(WSAEWOULDBLOCK) : FailFromErrno();
}

int recv(SOCKET s, char* buf, int len, int flags) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    // A negative len is refused before the cast to size_t, where -1 would become a huge size. A
    // null buf is allowed when len is 0.
    if (len < 0 || (buf == nullptr && len > 0)) {
        return Fail(WSAEFAULT);
    }
    // Only MSG_PEEK and MSG_OOB are passed on; other flag bits are ignored.
    const long got = posix_socket::Receive(fd, buf, static_cast<std::size_t>(len), (flags & MSG_PEEK) != 0,
                                           (flags & MSG_OOB) != 0);
    // The byte count never exceeds len, so it fits back into int.
    return got < 0 ? FailFromErrno() : static_cast<int>(got);
}

// The caller's flags are ignored; Send always uses its own flags.
int send(SOCKET s, const char* buf, int len, int /*flags*/) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    if (len < 0 || (buf == nullptr && len > 0)) {
        return Fail(WSAEFAULT);
    }
    const long sent = posix_socket::Send(fd, buf, static_cast<std::size_t>(len));
    return sent < 0 ? FailFromErrno() : static_cast<int>(sent);
}

int closesocket(SOCKET s) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    // The descriptor is released even when close reports an error; do not close it twice.
    return posix_socket::Close(fd) == 0 || errno == EINTR ? 0 : FailFromErrno();
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    // FIONBIO is the only command; anything else fails with WSAEINVAL.
    if (cmd != FIONBIO) {
        return Fail(WSAEINVAL);
    }
    if (argp == nullptr) {
        return Fail(WSAEFAULT);
    }
    // A non-zero *argp turns non-blocking mode on, and zero turns it off.
    return posix_socket::SetNonBlocking(fd, *argp != 0) == 0 ? 0 : FailFromErrno();
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
    const int fd = Descriptor(s);
    if (fd < 0) {
        return SOCKET_ERROR;
    }
    // Unlike accept, a null name is an error here; namelen is checked afterwards by WriteAddress.
    if (name == nullptr) {
        return Fail(WSAEFAULT);
    }
    u_long address;
    u_short port;
    if (posix_socket::LocalName(fd, &address, &port) != 0) {
        return FailFromErrno();
    }
    return WriteAddress(name, namelen, address, port) ? 0 : SOCKET_ERROR;
}

int WSAPoll(WSAPOLLFD* fds, u_long count, int timeout) {
    // A null fds is allowed only with count 0, which leaves the vector empty and just waits out
    // the timeout.
    if (fds == nullptr && count > 0) {
        return Fail(WSAEFAULT);
    }
    std::vector<posix_socket::PollEntry> entries(count);
    for (u_long i = 0; i < count; ++i) {
        // revents is cleared before the wait, so each entry reads 0 if the poll below fails.
        fds[i].revents = 0;
        // A handle that cannot be a descriptor is passed on as -1, which poll skips.
        entries[i].fd = fds[i].fd > static_cast<SOCKET>(INT_MAX) ? -1 : static_cast<int>(fds[i].fd);
        // POLLIN is POLLRDNORM | POLLRDBAND, so either bit asks for readability.
        entries[i].wanted = ((fds[i].events & POLLIN) != 0 ? posix_socket::kPollRead : 0u) |
                            ((fds[i].events & POLLOUT) != 0 ? posix_socket::kPollWrite : 0u);
        entries[i].results = 0;
    }
    // The timeout passes through unchanged, so a negative value waits without limit.
    const int ready = posix_socket::Poll(entries.data(), entries.size(), timeout);
    if (ready < 0) {
        return FailFromErrno();
    }
    // Readability is reported as POLLRDNORM alone, never POLLRDBAND.
    for (u_long i = 0; i < count; ++i) {
        const unsigned r = entries[i].results;
        short revents = 0;
        if ((r & posix_socket::kPollRead) != 0) {
            revents |= POLLRDNORM;
        }
        if ((r & posix_socket::kPollWrite) != 0) {
            revents |= POLLWRNORM;
        }
        if ((r & posix_socket::kPollError) != 0) {
            revents |= POLLERR;
        }
        if ((r & posix_socket::kPollHangUp) != 0) {
            revents |= POLLHUP;
        }
        if ((r & posix_socket::kPollInvalid) != 0) {
            revents |= POLLNVAL;
        }
        fds[i].revents = revents;
    }
    return ready;
}

// Gives 0 until a failure has happened on this thread.
int WSAGetLastError() {
    return g_last_error;
}

u_short htons(u_short value) {
    // On a little-endian machine the bytes swap: port 8080, 0x1F90, becomes 0x901F.
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<u_short>((value >> 8) | (value << 8));
    }
    return value;
}

u_long htonl(u_long value) {
    if constexpr (std::endian::native == std::endian::little) {
        // Each byte moves to the mirrored position: 0x7f000001 becomes 0x0100007f on a
        // little-endian machine.
        return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
    }
    return value;
}

// Swapping bytes twice gives the value back, so the host-to-network conversion serves in both
// directions.
u_short ntohs(u_short value) {
    return htons(value);
}
u_long ntohl(u_long value) {
    return htonl(value);
}

} // namespace winsock
