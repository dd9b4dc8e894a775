#pragma once
// The debug link: a TCP connection to a development tool on this machine. The game either
// listens on a port of the loopback address or connects to a loopback address. Both sides send
// messages framed as a 16-bit little-endian length followed by that many bytes: a tag (the
// command word), one space and the arguments, text or binary, 61440 bytes at most in all.
// Received messages go to the handlers registered for their command word, or to the handlers
// registered as "*". Every trace write is copied to the link under the tag "!log".
//
// Nothing in the game creates a link, so GetDebugConnection gives null and the link is dormant.
// Main thread only; the sockets are non-blocking, so a poll does not wait.

#include "core/debug_connection_listener.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace core {

namespace stream {
class BinaryReadMemory;
} // namespace stream

class DebugConnection {
public:
    // The most bytes of tag, space and arguments one message may hold.
    static constexpr std::size_t kMaxMessage = 61440;
    // The only address the link listens on and accepts peers from, in host byte order.
    static constexpr std::uint32_t kLoopbackAddress = 0x7f000001u;

    // word is the message's command word, arguments the text after its first space.
    using TextHandler = std::function<void(const char* word, const char* arguments)>;
    // The reader covers the argument bytes, which may hold anything.
    using BinaryHandler = std::function<void(const char* word, stream::BinaryReadMemory& arguments)>;

    // peer 0 listens on 127.0.0.1:port (port 0: a port the system picks, see GetPort); any
    // other peer is an IPv4 address in host byte order to connect to, which must lie in
    // 127.0.0.0/8 (the link never connects off the machine). Nothing happens until a poll.
    explicit DebugConnection(std::uint16_t port, std::uint32_t peer = 0);
    // Closes the socket without telling the listeners.
    ~DebugConnection();

    DebugConnection(const DebugConnection&) = delete;
    DebugConnection& operator=(const DebugConnection&) = delete;

    void AddListener(DebugConnectionListener* listener);
    void RemoveListener(DebugConnectionListener* listener);

    // Registers the handlers of a command word, replacing earlier ones; "*" catches every word
    // without handlers of its own. A message goes to the text handler when there is one, else
    // to the binary handler.
    void SetHandler(const std::string& word, TextHandler text, BinaryHandler binary = nullptr);
    void RemoveHandler(const std::string& word);

    // Sends one message. Nothing is sent when the tag is empty or the message would exceed
    // kMaxMessage. Without a peer, a poll is made first, and without a peer after it the
    // message is dropped. True when the whole message went out.
    bool Send(const char* tag, const void* payload, std::size_t length);
    // Sets up the socket, takes a waiting peer, and receives and dispatches what has arrived.
    void Poll();
    // Drops the peer (listeners are told) and closes the socket; the next poll starts afresh.
    void Disconnect();

    bool IsConnected() const { return connected_; }
    // The port; after listening on port 0 it is the port the system picked.
    std::uint16_t GetPort() const { return port_; }

private:
    struct Handler {
        TextHandler text;
        BinaryHandler binary;
    };

    bool OpenSocket();
    bool TakePeer();
    bool Accept();
    bool Connect();
    void Receive();
    void DispatchFrames();
    void Dispatch(const char* message, std::size_t length);
    bool SendAll(const char* data, std::size_t size);
    void CloseSocket();
    void TellListeners(bool connected);

    std::vector<DebugConnectionListener*> listeners_;
    std::uintptr_t socket_;
    std::map<std::string, Handler> handlers_;
    bool connected_ = false;
    bool polling_ = false;
    std::uint16_t port_;
    std::uint32_t peer_;
    std::vector<unsigned char> received_;
    std::size_t held_ = 0;
};

// The link's calls in the form the trace channels and other callers use; a null link does nothing.
bool DebugConnectionSend(DebugConnection* link, const char* tag, const void* payload, std::size_t length);
void DebugConnectionPoll(DebugConnection* link);

// The link trace writes are copied to, or null. The game never sets one.
DebugConnection* GetDebugConnection();
// Makes link (or null) the one GetDebugConnection gives. The caller keeps ownership and clears
// it before destroying the link.
void SetDebugConnection(DebugConnection* link);

} // namespace core
