// The socket stand-ins over loopback. Sockets that might wait are non-blocking, or are only
// used once WSAPoll has said they are ready, so every test ends in bounded time.

#include "platform/net/winsock.h"
#include "tests/platform/net/descriptor_flags.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Upper bound for every poll, so a socket that never becomes ready fails the test instead of
// hanging it.
constexpr int kWaitLimitMs = 5000;

// sockaddr_in needs port and address in network byte order.
sockaddr_in Loopback(u_short port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}

void SetNonBlocking(SOCKET s, bool on) {
    winsock::u_long value = on ? 1 : 0;
    // An ASSERT inside a helper returns only from the helper; the calling test records the failure
    // and keeps running. The same holds in MakePair.
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &value), 0);
}

// True only if an event arrived within the limit. A timeout gives 0 and an error a negative count,
// and both read as false.
bool WaitFor(SOCKET s, short events) {
    WSAPOLLFD entry{s, events, 0};
    return WSAPoll(&entry, 1, kWaitLimitMs) > 0;
}

// Closes the socket when the test ends, however it ends.
class Socket {
public:
    explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() { Reset(); }
    // Closes any socket it holds before taking the new one, so each socket is closed exactly once;
    // copying is deleted for the same reason.
    void Reset(SOCKET s = INVALID_SOCKET) {
        if (s_ != INVALID_SOCKET) {
            closesocket(s_);
        }
        s_ = s;
    }
    SOCKET get() const { return s_; }

private:
    SOCKET s_;
};

// A socket bound to 127.0.0.1 on the given port (0: one the system picks).
SOCKET BoundSocket(u_short port) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return s;
    }
    const sockaddr_in sa = Loopback(port);
    if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// Returns 0 if the name can't be read, otherwise the port in host order.
u_short PortOf(SOCKET s) {
    sockaddr_in sa{};
    int length = sizeof sa;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
        return 0;
    }
    return ntohs(sa.sin_port);
}

// A non-blocking client connected to 127.0.0.1:port, or INVALID_SOCKET.
SOCKET ConnectedClient(u_short port) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    winsock::u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
    const sockaddr_in sa = Loopback(port);
    // A non-blocking connect is repeated. Would-block or already means the connection is in
    // progress, so it waits until the socket is writable and calls again; success or WSAEISCONN
    // means connected. Any other error, a wait timeout or 100 attempts closes the socket.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0 ||
            WSAGetLastError() == WSAEISCONN) {
            return s;
        }
        const int error = WSAGetLastError();
        if ((error != WSAEWOULDBLOCK && error != WSAEALREADY) || !WaitFor(s, POLLOUT)) {
            break;
        }
    }
    closesocket(s);
    return INVALID_SOCKET;
}

// A listener on 127.0.0.1 with one client connected and accepted.
struct Pair {
    Socket listener;
    Socket client;
    Socket server;
};

void MakePair(Pair& pair, bool listener_non_blocking) {
    // Port 0 lets the system pick; the client connects to whatever port PortOf reads back.
    pair.listener.Reset(BoundSocket(0));
    ASSERT_NE(pair.listener.get(), INVALID_SOCKET);
    SetNonBlocking(pair.listener.get(), listener_non_blocking);
    ASSERT_EQ(listen(pair.listener.get(), 1), 0);
    pair.client.Reset(ConnectedClient(PortOf(pair.listener.get())));
    ASSERT_NE(pair.client.get(), INVALID_SOCKET);
    // Waiting until the listener is readable lets accept return at once, even when the listener
    // blocks.
    ASSERT_TRUE(WaitFor(pair.listener.get(), POLLIN));
    sockaddr_in from{};
    int length = sizeof from;
    pair.server.Reset(accept(pair.listener.get(), reinterpret_cast<sockaddr*>(&from), &length));
    ASSERT_NE(pair.server.get(), INVALID_SOCKET);
    EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);
}

class AcceptTest : public ::testing::TestWithParam<bool> {};

// The parameter sets the listener's mode; the accepted descriptor must show the same O_NONBLOCK
// state.
TEST_P(AcceptTest, AcceptedSocketFollowsTheListenersBlockingMode) {
    Pair pair;
    MakePair(pair, GetParam());
    EXPECT_EQ(IsNonBlockingDescriptor(static_cast<int>(pair.server.get())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Winsock, AcceptTest, ::testing::Bool());

TEST(Winsock, ReceiveWithNothingThereWouldBlockThenSeesTheEnd) {
    Pair pair;
    MakePair(pair, true);
    char byte;
    // The server inherits non-blocking mode from the listener, so a receive with nothing queued
    // fails with would-block.
    EXPECT_EQ(recv(pair.server.get(), &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    // Closing the client ends the stream, so the next recv returns 0.
    pair.client.Reset();
    ASSERT_TRUE(WaitFor(pair.server.get(), POLLIN));
    EXPECT_EQ(recv(pair.server.get(), &byte, 1, 0), 0);
}

TEST(Winsock, BytesArriveInOrder) {
    Pair pair;
    MakePair(pair, true);
    ASSERT_EQ(send(pair.client.get(), "abc", 3, 0), 3);
    char got[4] = {};
    ASSERT_TRUE(WaitFor(pair.server.get(), POLLIN));
    // MSG_PEEK leaves the bytes queued, so the next recv still gets all three; the zeroed fourth
    // byte of got ends the string.
    EXPECT_EQ(recv(pair.server.get(), got, 2, MSG_PEEK), 2);
    EXPECT_EQ(recv(pair.server.get(), got, 3, 0), 3);
    EXPECT_STREQ(got, "abc");
}

TEST(Winsock, SendToAPeerThatHasGoneReportsResetWithoutASignal) {
    Pair pair;
    MakePair(pair, true);
    pair.client.Reset();
    int result = 0;
    // The first sends may still be taken; the reset comes back by the second or third.
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) {
        result = send(pair.server.get(), "x", 1, 0);
        // The 10 ms poll between sends gives the peer's reset time to arrive; the loop makes up to
        // 100 tries.
        WSAPOLLFD entry{pair.server.get(), POLLIN, 0};
        WSAPoll(&entry, 1, 10);
    }
    ASSERT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST(Winsock, ConnectToAPortNobodyListensOnIsRefused) {
    Socket bound(BoundSocket(0)); // holds the port without listening
    ASSERT_NE(bound.get(), INVALID_SOCKET);
    Socket client(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    SetNonBlocking(client.get(), true);
    const sockaddr_in sa = Loopback(PortOf(bound.get()));
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Every attempt must fail. Would-block or already means the attempt is still pending, so
        // the loop waits and tries again until the refusal shows.
        ASSERT_EQ(connect(client.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa), SOCKET_ERROR);
        error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK && error != WSAEALREADY) {
            break;
        }
        ASSERT_TRUE(WaitFor(client.get(), POLLOUT));
    }
    EXPECT_EQ(error, WSAECONNREFUSED);
}

TEST(Winsock, NonBlockingConnectEndsAlreadyConnected) {
    Socket listener(BoundSocket(0));
    ASSERT_NE(listener.get(), INVALID_SOCKET);
    ASSERT_EQ(listen(listener.get(), 1), 0);
    Socket client(ConnectedClient(PortOf(listener.get())));
    ASSERT_NE(client.get(), INVALID_SOCKET);
    const sockaddr_in sa = Loopback(PortOf(listener.get()));
    // A second connect on a connected socket fails with WSAEISCONN.
    EXPECT_EQ(connect(client.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEISCONN);
}

TEST(Winsock, PortIsFreeAgainWhileOldConnectionsLinger) {
    u_short port = 0;
    {
        Pair pair;
        MakePair(pair, true);
        port = PortOf(pair.listener.get());
        // Closing the accepted side first leaves that side's connection in TIME_WAIT.
        pair.server.Reset();
        // Waits until the client sees the server's close. When the block ends, the pair's members
        // close in reverse order: server, client, listener.
        ASSERT_TRUE(WaitFor(pair.client.get(), POLLIN));
    }
    // Binding again to the listener's old port must succeed.
    Socket again(BoundSocket(port));
    ASSERT_NE(again.get(), INVALID_SOCKET);
    EXPECT_EQ(listen(again.get(), 1), 0);
}

TEST(Winsock, SecondListenerOnAPortIsRefused) {
    Socket first(BoundSocket(0));
    ASSERT_NE(first.get(), INVALID_SOCKET);
    ASSERT_EQ(listen(first.get(), 1), 0);
    Socket second(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    const sockaddr_in sa = Loopback(PortOf(first.get()));
    // The first socket still listens on the port, so binding a second socket there fails.
    EXPECT_EQ(bind(second.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
}

TEST(Winsock, PickedPortIsReported) {
    Socket s(BoundSocket(0));
    ASSERT_NE(s.get(), INVALID_SOCKET);
    sockaddr_in sa{};
    int length = sizeof sa;
    ASSERT_EQ(getsockname(s.get(), reinterpret_cast<sockaddr*>(&sa), &length), 0);
    EXPECT_EQ(length, static_cast<int>(sizeof sa));
    // The bound socket reports a nonzero port and the loopback address.
    EXPECT_NE(sa.sin_port, 0);
    EXPECT_EQ(ntohl(sa.sin_addr.s_addr), INADDR_LOOPBACK);
}

TEST(Winsock, NetworkByteOrderIsMostSignificantFirst) {
    const u_short port = htons(0x1234);
    const winsock::u_long address = htonl(0x7f000001u);
    unsigned char bytes[6];
    std::memcpy(bytes, &port, 2);
    std::memcpy(bytes + 2, &address, 4);
    // htons and htonl put the most significant byte first in memory.
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x7f);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(ntohs(port), 0x1234);
    EXPECT_EQ(ntohl(address), 0x7f000001u);
}

TEST(Winsock, CallsOnNoSocketFail) {
    char byte = 0;
    // WSAGetLastError is read right after each call, before any other call can change it.
    EXPECT_EQ(recv(INVALID_SOCKET, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(send(INVALID_SOCKET, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

} // namespace
