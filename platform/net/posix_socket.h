#pragma once
// The POSIX side of the socket stand-ins of winsock.h, kept in a file of its own because the
// system's socket headers and the Windows names cannot meet in one translation unit.
// Addresses and ports are in host byte order. Failures return -1 with errno set.

#include <cstddef>
#include <cstdint>

namespace posix_socket {

// A close-on-exec IPv4 stream socket whose port may be bound again over TIME_WAIT connections.
int OpenTcp();
int Bind(int fd, std::uint32_t address, std::uint16_t port);
int Listen(int fd, int backlog);
// The accepted socket is non-blocking when the listening one is.
int Accept(int fd, std::uint32_t* address, std::uint16_t* port);
int Connect(int fd, std::uint32_t address, std::uint16_t port);
long Receive(int fd, void* buffer, std::size_t size, bool peek, bool out_of_band);
// Never raises SIGPIPE.
long Send(int fd, const void* data, std::size_t size);
int Close(int fd);
int SetNonBlocking(int fd, bool on);
int LocalName(int fd, std::uint32_t* address, std::uint16_t* port);

enum PollBits : unsigned {
    kPollRead = 1u << 0,
    kPollWrite = 1u << 1,
    kPollError = 1u << 2,
    kPollHangUp = 1u << 3,
    kPollInvalid = 1u << 4,
};

struct PollEntry {
    int fd;
    unsigned wanted;  // kPollRead, kPollWrite
    unsigned results; // any PollBits
};

// Returns the number of entries with results, 0 on time-out. Interrupted waits start again.
int Poll(PollEntry* entries, std::size_t count, int timeout_ms);

} // namespace posix_socket
