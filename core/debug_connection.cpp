/*
 * Runs the debug link as a state machine driven by Poll. With no socket, OpenSocket makes either a
 * listening socket or a non-blocking client socket. Without a peer, TakePeer accepts or finishes
 * the connect and tells the listeners. Once connected, Receive reads into one fixed buffer, and
 * DispatchFrames cuts whole frames off its front and hands each to Dispatch, which picks the
 * handler by command word. Send builds one frame and SendAll pushes it out, waiting only while the
 * socket is full; fatal socket errors go through Disconnect, so the next poll starts over.
 */
#include "core/debug_connection.h"

#include "core/binary_read_memory.h"
#include "core/trace.h"
#include "platform/net/winsock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

namespace core {

namespace {

constexpr const char* kTraceId = ".\\debug_connection.cpp";

// Bytes asked of one recv.
constexpr std::size_t kReceiveChunk = 4096;
// More than this received in one poll ends the poll's receiving, so a chatty peer cannot hold
// up the frame.
constexpr std::size_t kReceiveLimitPerPoll = 0x100000;
// A frame is never left half-sent, as the rest of the stream would be misread. When the peer
// has not taken the whole frame within this long of its first wait, it is dropped instead.
constexpr auto kSendStall = std::chrono::milliseconds(2000);

// The link GetDebugConnection gives; the destructor clears it when it points at the one being
// destroyed.
DebugConnection* g_link = nullptr;

bool IsLoopback(std::uint32_t address) {
    return (address >> 24) == 127;
}

// The errors that mean the stream is over, as opposed to a socket that is merely not ready.
bool IsPeerGone(int error) {
    return error == WSAENOTCONN || error == WSAECONNRESET || error == WSAECONNABORTED;
}

void SetNonBlocking(SOCKET s) {
    winsock::u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}

// Takes the address and port in host byte order and converts both for the socket calls.
sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    return sa;
}

// Each byte becomes a space and two lowercase hex digits, three characters per byte; for example
// the bytes 0x0a 0xff give " 0a ff".
std::string HexDump(const char* data, std::size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string dump;
    dump.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        dump += ' ';
        dump += kDigits[byte >> 4];
        dump += kDigits[byte & 0xF];
    }
    return dump;
}

} // namespace

// The receive buffer holds one largest frame, the 2-byte length word plus kMaxMessage bytes, that
// is 61442 bytes.
DebugConnection::DebugConnection(std::uint16_t port, std::uint32_t peer)
    : socket_(INVALID_SOCKET), port_(port), peer_(peer), received_(2 + kMaxMessage) {}

DebugConnection::~DebugConnection() {
    if (g_link == this) {
        g_link = nullptr;
    }
    CloseSocket();
}

// Null and a listener already present are ignored, so each listener is told once per change.
void DebugConnection::AddListener(DebugConnectionListener* listener) {
    if (listener != nullptr &&
        std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

// Removes every occurrence; a listener not present is ignored.
void DebugConnection::RemoveListener(DebugConnectionListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void DebugConnection::SetHandler(const std::string& word, TextHandler text, BinaryHandler binary) {
    handlers_[word] = Handler{std::move(text), std::move(binary)};
}

void DebugConnection::RemoveHandler(const std::string& word) {
    handlers_.erase(word);
}

bool DebugConnection::Send(const char* tag, const void* payload, std::size_t length) {
    if (tag == nullptr || tag[0] == '\0' || (payload == nullptr && length > 0)) {
        return false;
    }
    const std::size_t tag_length = std::strlen(tag);
    // The limit is tested as length > kMaxMessage - tag_length - 1, so the check itself cannot
    // overflow for a huge length.
    if (tag_length >= kMaxMessage || length > kMaxMessage - tag_length - 1) {
        return false;
    }
    if (!connected_) {
        Poll();
        if (!connected_) {
            return false;
        }
    }
    // For example, the tag "!log" with 100 payload bytes gives a message of 105 bytes and a frame
    // of 107, with frame[0] = 105 and frame[1] = 0.
    const std::size_t message = tag_length + 1 + length;
    std::vector<char> frame(2 + message);
    frame[0] = static_cast<char>(message & 0xFF);
    frame[1] = static_cast<char>(message >> 8);
    std::memcpy(frame.data() + 2, tag, tag_length);
    frame[2 + tag_length] = ' ';
    if (length > 0) {
        std::memcpy(frame.data() + 3 + tag_length, payload, length);
    }
    return SendAll(frame.data(), frame.size());
}

bool DebugConnection::SendAll(const char* data, std::size_t size) {
    std::size_t sent = 0;
    // The deadline is set at the first stall only, so all the waits for one frame share the
    // kSendStall budget.
    auto deadline = std::chrono::steady_clock::time_point::max();
    while (sent < size) {
        const int n = send(socket_, data + sent, static_cast<int>(size - sent), 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        // A send of zero bytes is treated like a reset peer.
        const int error = n == 0 ? WSAECONNRESET : WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            const auto now = std::chrono::steady_clock::now();
            if (deadline == std::chrono::steady_clock::time_point::max()) {
                deadline = now + kSendStall;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            WSAPOLLFD entry{socket_, POLLOUT, 0};
            if (left > 0 && WSAPoll(&entry, 1, static_cast<int>(left)) > 0) {
                continue;
            }
            Disconnect();
            return false;
        }
        // Any other error before a byte went out leaves the connection open, and only this frame
        // fails.
        if (IsPeerGone(error) || sent > 0) {
            // A peer that has gone, or a frame already part-way out: the stream cannot go on.
            Disconnect();
        }
        return false;
    }
    return true;
}

void DebugConnection::Poll() {
    // A handler or a trace write reached from inside a poll must not start another one.
    if (polling_) {
        return;
    }
    polling_ = true;
    // A socket is opened only when there is none, a peer is taken only when not connected, and
    // data is received only once connected.
    if ((socket_ != INVALID_SOCKET || OpenSocket()) && (connected_ || TakePeer())) {
        Receive();
    }
    polling_ = false;
}

bool DebugConnection::OpenSocket() {
    const bool listening = peer_ == 0;
    if (!listening && !IsLoopback(peer_)) {
        return false;
    }
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return false;
    }
    if (listening) {
        const sockaddr_in local = MakeAddress(kLoopbackAddress, port_);
        if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            closesocket(s);
            return false;
        }
        // Made non-blocking before listening, so the accept in a later poll returns at once when
        // no peer waits.
        SetNonBlocking(s);
        if (listen(s, 1) != 0) {
            closesocket(s);
            return false;
        }
        sockaddr_in bound{};
        int bound_length = sizeof bound;
        // With port 0, the port the system picked is read back and kept, and later polls reopen on
        // that same port.
        if (port_ == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&bound), &bound_length) == 0) {
            port_ = ntohs(bound.sin_port);
        }
    } else {
        SetNonBlocking(s);
    }
    socket_ = s;
    return true;
}

bool DebugConnection::TakePeer() {
    if (!(peer_ == 0 ? Accept() : Connect())) {
        return false;
    }
    // held_ is reset so bytes left from an earlier peer are never read as part of this one's
    // frames.
    connected_ = true;
    held_ = 0;
    TellListeners(true);
    // Reads connected_ again, as a listener told of the connection may already have disconnected
    // it.
    return connected_;
}

bool DebugConnection::Accept() {
    sockaddr_in from{};
    int from_length = sizeof from;
    const SOCKET s = accept(socket_, reinterpret_cast<sockaddr*>(&from), &from_length);
    if (s == INVALID_SOCKET) {
        return false;
    }
    const std::uint32_t address = ntohl(from.sin_addr.s_addr);
    if (address != kLoopbackAddress) {
        // Only a tool on this machine, talking to the address we listen on, is let in.
        closesocket(s);
        core::debug::TracePrint(
            kTraceId, 0, "refused a connection from %d.%d.%d.%d\n", static_cast<std::int32_t>(address >> 24),
            static_cast<std::int32_t>((address >> 16) & 0xFF),
            static_cast<std::int32_t>((address >> 8) & 0xFF), static_cast<std::int32_t>(address & 0xFF));
        return false;
    }
    SetNonBlocking(s);
    // The accepted socket replaces the listening one, so no second peer is taken; after a
    // disconnect the next poll listens again.
    closesocket(socket_);
    socket_ = s;
    return true;
}

bool DebugConnection::Connect() {
    const sockaddr_in to = MakeAddress(peer_, port_);
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        return true;
    }
    const int error = WSAGetLastError();
    // A non-blocking connect first reports WSAEWOULDBLOCK, later polls see WSAEALREADY or
    // WSAEINPROGRESS while it is pending, and WSAEISCONN once it has finished.
    if (error == WSAEISCONN) {
        return true;
    }
    if (error != WSAEWOULDBLOCK && error != WSAEALREADY && error != WSAEINPROGRESS) {
        // Refused or unreachable: the next poll tries again with a fresh socket.
        CloseSocket();
    }
    return false;
}

void DebugConnection::Receive() {
    std::size_t this_poll = 0;
    while (connected_) {
        // Tested before each recv, so up to one chunk past the limit can arrive in a single poll.
        if (this_poll > kReceiveLimitPerPoll) {
            core::debug::TracePrint(kTraceId, 0, "rcv: over receive limit, abort\n");
            return;
        }
        // A frame that fits is never longer than the buffer, so after dispatching there is room.
        const std::size_t room = std::min(kReceiveChunk, received_.size() - held_);
        const int n =
            recv(socket_, reinterpret_cast<char*>(received_.data() + held_), static_cast<int>(room), 0);
        if (n == 0) {
            Disconnect();
            return;
        }
        // A socket with nothing to read, or any error other than a gone peer, just ends this
        // poll's receiving.
        if (n < 0) {
            if (IsPeerGone(WSAGetLastError())) {
                Disconnect();
            }
            return;
        }
        held_ += static_cast<std::size_t>(n);
        this_poll += static_cast<std::size_t>(n);
        core::debug::TracePrint(kTraceId, 0, "rcv: %d raw bytes, temp buf now %d\n",
                                static_cast<std::int32_t>(n), static_cast<std::int32_t>(held_));
        DispatchFrames();
    }
}

void DebugConnection::DispatchFrames() {
    while (connected_ && held_ >= 2) {
        // Little-endian; for example the bytes 0x05 0x00 give a length of 5, and that frame is
        // taken once 7 bytes are held.
        const std::size_t length = received_[0] | (static_cast<std::size_t>(received_[1]) << 8);
        if (length > kMaxMessage) {
            core::debug::TracePrint(kTraceId, 0, "rcv: message of %d bytes is over the limit, closing\n",
                                    static_cast<std::int32_t>(length));
            Disconnect();
            return;
        }
        // A message is taken only while more than its length word is held, so an empty
        // message waits until further bytes arrive.
        if (held_ < 2 + length || held_ == 2) {
            return;
        }
        // Taken off the front before dispatch, terminated for the text handlers.
        std::string message(reinterpret_cast<const char*>(received_.data() + 2), length);
        // The bytes after this frame move to the front of the buffer before the handler runs, so
        // the buffer is consistent if the handler sends.
        std::memmove(received_.data(), received_.data() + 2 + length, held_ - 2 - length);
        held_ -= 2 + length;
        Dispatch(message.c_str(), length);
    }
}

void DebugConnection::Dispatch(const char* message, std::size_t length) {
    const auto* space = static_cast<const char*>(std::memchr(message, ' ', length));
    // The word runs up to the first space. Without a space, the whole message is the word and the
    // arguments are empty, pointing at the string's terminator.
    const std::string word(message, space != nullptr ? static_cast<std::size_t>(space - message) : length);
    const char* arguments = space != nullptr ? space + 1 : message + length;
    // For "echo hi" (7 bytes), the space is at offset 4, so the word is "echo" and the arguments
    // are "hi" with length 2.
    const std::size_t argument_length = static_cast<std::size_t>(message + length - arguments);

    if (core::debug::IsTraceEnabled(kTraceId)) {
        core::debug::TracePrint(kTraceId, 0, "rcv: %d bytes, [%s]:\n", static_cast<std::int32_t>(length),
                                message);
        core::debug::TracePrint(kTraceId, 0, "%s\n", HexDump(message, length));
    }

    auto found = handlers_.find(word);
    if (found == handlers_.end()) {
        // Only a word with no handler entry of its own falls back to "*".
        found = handlers_.find("*");
        if (found == handlers_.end()) {
            return;
        }
    }
    // A copy, so that a handler may replace or remove itself.
    const Handler handler = found->second;
    // A text handler gets the arguments as a terminated string, so binary bytes after a zero byte
    // are lost to it; binary handlers get the exact byte count.
    if (handler.text) {
        handler.text(word.c_str(), arguments);
    } else if (handler.binary) {
        stream::BinaryReadMemory reader(arguments, argument_length);
        handler.binary(word.c_str(), reader);
    }
}

void DebugConnection::Disconnect() {
    // Listeners are told only when a peer was connected, so closing a socket that never had a peer
    // stays silent.
    const bool was_connected = connected_;
    connected_ = false;
    held_ = 0;
    CloseSocket();
    if (was_connected) {
        TellListeners(false);
    }
}

void DebugConnection::CloseSocket() {
    if (socket_ != INVALID_SOCKET) {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
}

// Called with true from TakePeer and with false from Disconnect.
void DebugConnection::TellListeners(bool connected) {
    // A copy, so that a listener may add or remove listeners.
    const std::vector<DebugConnectionListener*> listeners = listeners_;
    for (DebugConnectionListener* listener : listeners) {
        listener->OnDebugConnection(*this, connected);
    }
}

bool DebugConnectionSend(DebugConnection* link, const char* tag, const void* payload, std::size_t length) {
    return link != nullptr && link->Send(tag, payload, length);
}

void DebugConnectionPoll(DebugConnection* link) {
    if (link != nullptr) {
        link->Poll();
    }
}

// Null until SetDebugConnection is called.
DebugConnection* GetDebugConnection() {
    return g_link;
}

void SetDebugConnection(DebugConnection* link) {
    g_link = link;
}

} // namespace core
