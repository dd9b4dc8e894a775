#pragma once
// An object that wants to know when the debug link gains or loses its peer.

namespace core {

class DebugConnection;

class DebugConnectionListener {
public:
    virtual ~DebugConnectionListener() = default;
    // Called with true when a peer has connected, with false when it has gone.
    virtual void OnDebugConnection(DebugConnection& link, bool connected) = 0;
};

} // namespace core
