#pragma once
// The Windows socket calls the debug link is written against, over POSIX sockets. Only what the
// link uses is declared. The names live in namespace winsock and are brought into the global
// namespace at the end, so a file that includes this header must not include the system's own
// socket headers as well.
//
// Differences from the Windows originals, all in the direction Windows already behaves:
//  - send never raises SIGPIPE; a peer that has gone reports WSAECONNRESET.
//  - accept gives a socket that is non-blocking when the listening socket is.
//  - a stream socket's port can be bound again while old connections on it are still in
//    TIME_WAIT (a second listener on the same port is still refused).
// No start-up call is needed; nothing here keeps global state besides the last error.
// u_long and u_short stay in namespace winsock (write winsock::u_long): the C library's headers
// already give the global namespace types of those names, of other sizes.

#include <cstdint>

namespace winsock {

using SOCKET = std::uintptr_t;
using u_short = std::uint16_t;
using u_long = std::uint32_t;

constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int IPPROTO_TCP = 6;

constexpr u_long INADDR_ANY = 0x00000000u;
constexpr u_long INADDR_LOOPBACK = 0x7f000001u;

// ioctlsocket command: argument non-zero turns blocking mode off.
constexpr long FIONBIO = static_cast<long>(0x8004667Eu);

// recv flags.
constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;

// Error codes returned by WSAGetLastError.
constexpr int WSAEINTR = 10004;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;

struct in_addr {
    u_long s_addr; // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port; // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == sizeof(sockaddr));

// WSAPoll events and results.
constexpr short POLLERR = 0x0001;
constexpr short POLLHUP = 0x0002;
constexpr short POLLNVAL = 0x0004;
constexpr short POLLWRNORM = 0x0010;
constexpr short POLLOUT = POLLWRNORM;
constexpr short POLLRDNORM = 0x0100;
constexpr short POLLRDBAND = 0x0200;
constexpr short POLLIN = POLLRDNORM | POLLRDBAND;

struct WSAPOLLFD {
    SOCKET fd;
    short events;
    short revents;
};

SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int connect(SOCKET s, const sockaddr* name, int namelen);
int recv(SOCKET s, char* buf, int len, int flags);
int send(SOCKET s, const char* buf, int len, int flags);
int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
// Waits at most timeout milliseconds (negative: no limit) for one of the events.
int WSAPoll(WSAPOLLFD* fds, u_long count, int timeout);
int WSAGetLastError();

u_short htons(u_short value);
u_long htonl(u_long value);
u_short ntohs(u_short value);
u_long ntohl(u_long value);

} // namespace winsock

using winsock::accept;
using winsock::AF_INET;
using winsock::bind;
using winsock::closesocket;
using winsock::connect;
using winsock::FIONBIO;
using winsock::getsockname;
using winsock::htonl;
using winsock::htons;
using winsock::in_addr;
using winsock::INADDR_ANY;
using winsock::INADDR_LOOPBACK;
using winsock::INVALID_SOCKET;
using winsock::ioctlsocket;
using winsock::IPPROTO_TCP;
using winsock::listen;
using winsock::MSG_OOB;
using winsock::MSG_PEEK;
using winsock::ntohl;
using winsock::ntohs;
using winsock::POLLERR;
using winsock::POLLHUP;
using winsock::POLLIN;
using winsock::POLLNVAL;
using winsock::POLLOUT;
using winsock::POLLRDBAND;
using winsock::POLLRDNORM;
using winsock::POLLWRNORM;
using winsock::recv;
using winsock::send;
using winsock::SOCK_STREAM;
using winsock::sockaddr;
using winsock::sockaddr_in;
using winsock::SOCKET;
using winsock::socket;
using winsock::SOCKET_ERROR;
using winsock::WSAEACCES;
using winsock::WSAEADDRINUSE;
using winsock::WSAEADDRNOTAVAIL;
using winsock::WSAEAFNOSUPPORT;
using winsock::WSAEALREADY;
using winsock::WSAECONNABORTED;
using winsock::WSAECONNREFUSED;
using winsock::WSAECONNRESET;
using winsock::WSAEFAULT;
using winsock::WSAEHOSTUNREACH;
using winsock::WSAEINPROGRESS;
using winsock::WSAEINTR;
using winsock::WSAEINVAL;
using winsock::WSAEISCONN;
using winsock::WSAEMFILE;
using winsock::WSAEMSGSIZE;
using winsock::WSAENETUNREACH;
using winsock::WSAENOBUFS;
using winsock::WSAENOTCONN;
using winsock::WSAENOTSOCK;
using winsock::WSAEOPNOTSUPP;
using winsock::WSAETIMEDOUT;
using winsock::WSAEWOULDBLOCK;
using winsock::WSAGetLastError;
using winsock::WSAPoll;
using winsock::WSAPOLLFD;
