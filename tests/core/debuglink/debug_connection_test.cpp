/*
 * Drives a DebugConnection over real loopback sockets against a ToolPeer, with both on the test's
 * own thread. Nothing runs in the background, so every wait pumps the link by calling Poll,
 * through RepeatUntil or through the Pump callback handed to the peer's waits. The tests cover
 * framing of incoming bytes by a two-byte length word, and dispatch to handlers by first word with
 * "*" as the fallback. They also cover the size limit on sends, disconnect and reconnect, refusal
 * of peers from other addresses, connect mode, and the global link pointer.
 */
#include "core/binary_read_memory.h"
#include "core/debug_connection.h"
#include "core/debug_connection_commands.h"
#include "core/trace.h"
#include "tests/core/debuglink/tool_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using core::DebugConnection;
using namespace debuglink_test;

// One dispatched message: the name of the handler that recorded it, the word the link passed, and
// the argument text.
struct Received {
    std::string handler;
    std::string word;
    std::string arguments;
    bool operator==(const Received&) const = default;
};

class RecordingListener : public core::DebugConnectionListener {
public:
    void OnDebugConnection(DebugConnection& /*link*/, bool connected) override {
        // Connects are recorded as true and disconnects as false, in the order the link reports
        // them.
        events.push_back(connected);
    }
    std::vector<bool> events;
};

// A link listening on a port the system picks, with a tool connected to it.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        link_.AddListener(&listener_);
        // With port 0 the system picks the port. GetPort is only expected to be nonzero once a
        // Poll has started listening.
        link_.Poll();
        ASSERT_NE(link_.GetPort(), 0) << "the link could not listen on 127.0.0.1";
    }

    void ConnectTool(ToolPeer& tool) {
        link_.Poll(); // listens again after a disconnect
        ASSERT_TRUE(tool.Connect(link_.GetPort()));
        // The kernel can finish the tool's handshake from the backlog, so Connect may return
        // before the link has accepted; IsConnected turns true only after a Poll takes the peer.
        ASSERT_TRUE(RepeatUntil([&] { link_.Poll(); }, [&] { return link_.IsConnected(); }));
    }

    // Records every message under the name of the handler that took it.
    void Record(const std::string& word) {
        // word is captured by value because the handler is kept by the link long after Record
        // returns.
        link_.SetHandler(word, [this, word](const char* w, const char* arguments) {
            received_.push_back({word, w, arguments});
        });
    }

    // Lets the link take in what the tool has sent. Loopback delivers a send before it returns,
    // so a few polls are plenty.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            link_.Poll();
        }
    }

    std::function<void()> Pump() {
        // Passed to the peer's waits, so the link keeps reading while the tool's send is blocked
        // on a full socket.
        return [this] { link_.Poll(); };
    }

    // A single port argument of 0 puts the link in listen mode on a system-chosen port.
    DebugConnection link_{0};
    RecordingListener listener_;
    std::vector<Received> received_;
};

// ---- receiving: framing -----------------------------------------------------------------------

struct FramingCase {
    const char* name;
    // What the tool writes, one send each; after each the link polls.
    std::vector<std::string> writes;
    // Messages dispatched after each write.
    std::vector<std::size_t> dispatched;
    // The link closes the connection after the last write.
    bool closes;
};

// Builds "big " plus the given number of x's, so Big(kMaxMessage - 4) is exactly kMaxMessage bytes
// long.
std::string Big(std::size_t arguments) {
    return "big " + std::string(arguments, 'x');
}

std::vector<FramingCase> FramingCases() {
    // The trace frame is 19 bytes: a length word of 17 and then the text. Cutting it at 9 splits
    // the text, and cutting at 1 splits the length word itself. The cases expect the following. A
    // zero-length word is dispatched only once more bytes arrive. A declared length over
    // kMaxMessage closes the connection even before the payload comes, and a good message before
    // such a word still reaches its handler.
    const std::string trace = Frame("trace on 2 level*");
    return {
        {"TwoMessagesInOneRead", {Frame("a 1") + Frame("b 2")}, {2}, false},
        {"MessageSplitOverTwoReads", {trace.substr(0, 9), trace.substr(9)}, {0, 1}, false},
        {"LengthWordSplit", {trace.substr(0, 1), trace.substr(1)}, {0, 1}, false},
        {"SecondMessageSplit", {Frame("a 1") + trace.substr(0, 4), trace.substr(4)}, {1, 2}, false},
        {"EmptyMessageWaitsForMoreBytes", {LengthWord(0), Frame("a 1")}, {0, 2}, false},
        {"LargestMessage", {Frame(Big(DebugConnection::kMaxMessage - 4))}, {1}, false},
        {"LargestMessageTwice",
         {Frame(Big(DebugConnection::kMaxMessage - 4)) + Frame(Big(DebugConnection::kMaxMessage - 4))},
         {2},
         false},
        {"OneByteOverTheLargest", {LengthWord(DebugConnection::kMaxMessage + 1) + "big x"}, {0}, true},
        {"LengthWordAloneOverTheLargest", {LengthWord(0xFFFF)}, {0}, true},
        {"GoodMessageThenOversized",
         {Frame("a 1") + LengthWord(DebugConnection::kMaxMessage + 1)},
         {1},
         true},
    };
}

class FramingTest : public LinkTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, DispatchesWholeMessagesOnly) {
    const FramingCase& c = GetParam();
    // "*" is the only handler, so every word is counted.
    Record("*");
    ToolPeer tool;
    ConnectTool(tool);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        // SendAll pumps the link while the tool's socket is full, which the two-largest-frames
        // case needs.
        ASSERT_TRUE(tool.SendAll(c.writes[i], Pump()));
        // The wait's result is not asserted. The count check after Settle reports a wrong count
        // per write, and the wait only gives a slow arrival its time.
        RepeatUntil(Pump(),
                    [&] { return received_.size() >= c.dispatched[i] && link_.IsConnected() == !c.closes; });
        // The extra polls give any surplus dispatch a chance to appear before the count is
        // compared.
        Settle();
        EXPECT_EQ(received_.size(), c.dispatched[i]) << "after write " << i;
    }
    EXPECT_EQ(link_.IsConnected(), !c.closes);
    if (c.closes) {
        // After closing, the tool must see the connection end, and the listener must have been
        // told of exactly one connect and one disconnect.
        EXPECT_TRUE(tool.WaitClosed(Pump()));
        EXPECT_EQ(listener_.events, (std::vector<bool>{true, false}));
    }
}

INSTANTIATE_TEST_SUITE_P(Link, FramingTest, ::testing::ValuesIn(FramingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, LargestMessageArrivesWhole) {
    Record("*");
    ToolPeer tool;
    ConnectTool(tool);
    const std::string message = Big(DebugConnection::kMaxMessage - 4);
    ASSERT_TRUE(tool.SendAll(Frame(message), Pump()));
    ASSERT_TRUE(RepeatUntil(Pump(), [&] { return !received_.empty(); }));
    EXPECT_EQ(received_[0].word, "big");
    // The handler gets only the text after the first space, so adding back "big " must rebuild the
    // whole message.
    EXPECT_EQ("big " + received_[0].arguments, message);
}

// ---- receiving: dispatch ----------------------------------------------------------------------

struct DispatchCase {
    const char* message;
    Received expected;
};

class DispatchTest : public LinkTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, GoesToTheWordsHandlerElseToStar) {
    // Both "trace" and "*" are registered, so each case shows which one takes the message.
    Record("trace");
    Record("*");
    ToolPeer tool;
    ConnectTool(tool);
    ASSERT_TRUE(tool.SendAll(Frame(GetParam().message), Pump()));
    ASSERT_TRUE(RepeatUntil(Pump(), [&] { return !received_.empty(); }));
    EXPECT_EQ(received_, std::vector<Received>{GetParam().expected});
}

// The word is the text before the first space, and the arguments are everything after that one
// space, with later spaces kept. A lone or trailing space gives empty arguments. Matching is exact
// and case-sensitive, so "traced" and "Trace" fall to "*". A leading space gives an empty word.
INSTANTIATE_TEST_SUITE_P(
    Link, DispatchTest,
    ::testing::Values(DispatchCase{"trace on 2 level*", {"trace", "trace", "on 2 level*"}},
                      DispatchCase{"trace", {"trace", "trace", ""}},
                      DispatchCase{"trace ", {"trace", "trace", ""}},
                      DispatchCase{"traced on", {"*", "traced", "on"}},
                      DispatchCase{"Trace on", {"*", "Trace", "on"}}, DispatchCase{" on", {"*", "", "on"}},
                      DispatchCase{"!log two  spaces", {"*", "!log", "two  spaces"}}));

TEST_F(LinkTest, MessageWithoutHandlerIsDropped) {
    Record("trace");
    ToolPeer tool;
    ConnectTool(tool);
    // "other" has no handler and there is no "*", so only the trace message is recorded, and the
    // link is expected to stay connected.
    ASSERT_TRUE(tool.SendAll(Frame("other 1") + Frame("trace on"), Pump()));
    ASSERT_TRUE(RepeatUntil(Pump(), [&] { return !received_.empty(); }));
    EXPECT_EQ(received_, (std::vector<Received>{{"trace", "trace", "on"}}));
    EXPECT_TRUE(link_.IsConnected());
}

TEST_F(LinkTest, BinaryHandlerReadsTheArgumentBytes) {
    std::vector<std::string> seen;
    // With a null text handler, the message goes to the binary handler, which reads the argument
    // bytes through a BinaryReadMemory.
    link_.SetHandler("blob", nullptr, [&](const char* word, core::stream::BinaryReadMemory& in) {
        // Remaining counts the bytes after "blob ", here all five payload bytes, zeros included.
        std::string bytes(in.Remaining(), '\0');
        in.Read(bytes.data(), bytes.size());
        unsigned char extra;
        // This read goes one byte past the end, so "Read EOF" is expected in the record.
        in.Read(&extra, 1);
        seen.push_back(std::string(word) + "|" + bytes + "|" +
                       (in.GetError() != nullptr ? in.GetError() : ""));
    });
    ToolPeer tool;
    ConnectTool(tool);
    // The length is given explicitly so the string keeps its embedded zero bytes.
    const std::string payload("\x01\x00\xff \x00", 5);
    ASSERT_TRUE(tool.SendAll(Frame("blob " + payload), Pump()));
    ASSERT_TRUE(RepeatUntil(Pump(), [&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], "blob|" + payload + "|Read EOF");
}

TEST_F(LinkTest, TraceCommandEditsTheFilter) {
    core::ServeDebugCommand(link_, "trace");
    ToolPeer tool;
    ConnectTool(tool);
    // This path is chosen to match the "level*" pattern the command adds.
    ASSERT_FALSE(core::debug::IsTraceEnabled(".\\level_link_test.cpp"));
    ASSERT_TRUE(tool.SendAll(Frame("trace on 2 level*"), Pump()));
    const bool enabled =
        RepeatUntil(Pump(), [] { return core::debug::IsTraceEnabled(".\\level_link_test.cpp"); });
    // Turns the pattern off before the expectation, so tests that run later in the process see the
    // filter unchanged.
    core::debug::AddTracePattern("level*", false, 0);
    EXPECT_TRUE(enabled);
}

// ---- sending ----------------------------------------------------------------------------------

struct SendCase {
    const char* name;
    const char* tag;
    std::size_t payload;
    bool sent;
};

class SendTest : public LinkTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendTest, SendsWholeMessagesWithinTheLimit) {
    const SendCase& c = GetParam();
    ToolPeer tool;
    ConnectTool(tool);
    const std::string payload(c.payload, 'p');
    // Send's result tells whether the message was sent; a refused message must not reach the tool
    // at all.
    EXPECT_EQ(link_.Send(c.tag, payload.data(), payload.size()), c.sent);
    // A marker shows what went before it.
    ASSERT_TRUE(link_.Send("m", "1", 1));
    if (c.sent) {
        EXPECT_EQ(tool.ReceiveMessage(), std::string(c.tag) + " " + payload);
    }
    EXPECT_EQ(tool.ReceiveMessage(), "m 1");
}

// Tag, space and payload must together fit in kMaxMessage. With "t", 1 + 1 + (kMaxMessage - 2) is
// exactly the limit, and one byte more is refused. With "abcd" the largest payload is kMaxMessage
// - 5. An empty tag is refused even with a one-byte payload.
INSTANTIATE_TEST_SUITE_P(
    Link, SendTest,
    ::testing::Values(SendCase{"Empty", "t", 0, true},
                      SendCase{"Largest", "t", DebugConnection::kMaxMessage - 2, true},
                      SendCase{"OneOver", "t", DebugConnection::kMaxMessage - 1, false},
                      SendCase{"LongTagLargest", "abcd", DebugConnection::kMaxMessage - 5, true},
                      SendCase{"LongTagOneOver", "abcd", DebugConnection::kMaxMessage - 4, false},
                      SendCase{"EmptyTag", "", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, SendWithoutPeerIsDropped) {
    // With no peer connected, Send is expected to return false.
    EXPECT_FALSE(link_.Send("m", "1", 1));
}

TEST_F(LinkTest, SendTakesAWaitingPeerFirst) {
    ToolPeer tool;
    ASSERT_TRUE(tool.Connect(link_.GetPort()));
    // The tool is waiting in the backlog; the send's own poll accepts it.
    ASSERT_TRUE(link_.Send("m", "1", 1));
    EXPECT_EQ(tool.ReceiveMessage(), "m 1");
}

// ---- peers coming and going -------------------------------------------------------------------

enum class AfterToolLeaves { Poll, Send };

class DisconnectTest : public LinkTest, public ::testing::WithParamInterface<AfterToolLeaves> {};

TEST_P(DisconnectTest, LinkNoticesAndListensAgain) {
    ToolPeer tool;
    ConnectTool(tool);
    // Kept so the reconnect can be checked to land on the same port.
    const std::uint16_t port = link_.GetPort();
    tool.Close();
    // Both a Poll and a Send are expected to notice the closed peer.
    const auto step = GetParam() == AfterToolLeaves::Poll
                          ? std::function<void()>([&] { link_.Poll(); })
                          : std::function<void()>([&] { link_.Send("m", "1", 1); });
    ASSERT_TRUE(RepeatUntil(step, [&] { return !link_.IsConnected(); }));
    EXPECT_EQ(listener_.events, (std::vector<bool>{true, false}));

    ToolPeer next;
    ConnectTool(next);
    EXPECT_EQ(link_.GetPort(), port);
    EXPECT_EQ(listener_.events, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(link_.Send("m", "2", 1));
    EXPECT_EQ(next.ReceiveMessage(), "m 2");
}

INSTANTIATE_TEST_SUITE_P(Link, DisconnectTest,
                         ::testing::Values(AfterToolLeaves::Poll, AfterToolLeaves::Send));

TEST_F(LinkTest, StaleBytesDoNotReachTheNextPeer) {
    Record("*");
    ToolPeer tool;
    ConnectTool(tool);
    // The first 6 bytes are the length word and "half", an incomplete frame that the link holds.
    ASSERT_TRUE(tool.SendAll(Frame("half message").substr(0, 6), Pump()));
    Settle();
    tool.Close();
    ASSERT_TRUE(RepeatUntil(Pump(), [&] { return !link_.IsConnected(); }));
    ToolPeer next;
    ConnectTool(next);
    ASSERT_TRUE(next.SendAll(Frame("a 1"), Pump()));
    ASSERT_TRUE(RepeatUntil(Pump(), [&] { return !received_.empty(); }));
    // Only "a 1" arrives, so the held bytes were dropped at the disconnect and not put before the
    // next peer's frame.
    EXPECT_EQ(received_, (std::vector<Received>{{"*", "a", "1"}}));
}

TEST_F(LinkTest, RefusesPeersFromOtherAddresses) {
    ToolPeer stranger;
    // Binds the tool to 127.0.0.2. The test is skipped where that address cannot be bound.
    if (!stranger.Connect(link_.GetPort(), kOtherLoopback)) {
        GTEST_SKIP() << "cannot bind a socket to 127.0.0.2 here";
    }
    // The link is expected to close this connection without reporting it to listeners.
    EXPECT_TRUE(stranger.WaitClosed(Pump()));
    EXPECT_FALSE(link_.IsConnected());
    EXPECT_TRUE(listener_.events.empty());

    ToolPeer tool;
    ConnectTool(tool);
    EXPECT_EQ(listener_.events, std::vector<bool>{true});
}

TEST_F(LinkTest, ListenersMayLeaveWhileBeingTold) {
    class Leaver : public core::DebugConnectionListener {
    public:
        void OnDebugConnection(DebugConnection& link, bool) override {
            ++calls;
            // The listener removes itself during the notification. The test expects exactly one
            // call to it, while the other listener still gets both events.
            link.RemoveListener(this);
        }
        int calls = 0;
    } leaver;
    link_.AddListener(&leaver);
    ToolPeer tool;
    ConnectTool(tool);
    // Disconnect notifies listeners before it returns, so the counts can be checked right away.
    link_.Disconnect();
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(listener_.events, (std::vector<bool>{true, false}));
}

// ---- connect mode -----------------------------------------------------------------------------

TEST(LinkConnectMode, WaitsForTheToolThenTalks) {
    ToolListener tool_listener;
    ASSERT_TRUE(tool_listener.IsBound());
    // Given a port and an address, the link connects out to the tool instead of listening.
    DebugConnection link(tool_listener.Port(), kLoopback);
    RecordingListener listener;
    link.AddListener(&listener);
    std::vector<std::string> received;
    link.SetHandler("*", [&](const char* word, const char* arguments) {
        received.push_back(std::string(word) + " " + arguments);
    });

    // Bound but not listening: every attempt is refused and the link keeps trying.
    for (int i = 0; i < 3; ++i) {
        link.Poll();
    }
    EXPECT_FALSE(link.IsConnected());

    // Once listening, the link's next attempt lands in the backlog. Accept pumps the link while it
    // waits.
    ASSERT_TRUE(tool_listener.Listen());
    ToolPeer tool;
    ASSERT_TRUE(tool_listener.Accept(tool, [&] { link.Poll(); }));
    ASSERT_TRUE(RepeatUntil([&] { link.Poll(); }, [&] { return link.IsConnected(); }));
    EXPECT_EQ(listener.events, std::vector<bool>{true});

    ASSERT_TRUE(link.Send("hello", "tool", 4));
    EXPECT_EQ(tool.ReceiveMessage(), "hello tool");
    ASSERT_TRUE(tool.SendAll(Frame("hello link"), [&] { link.Poll(); }));
    ASSERT_TRUE(RepeatUntil([&] { link.Poll(); }, [&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"hello link"});
}

// ---- the link the trace channels use ----------------------------------------------------------

TEST(LinkGlobal, NoneUnlessOneIsSet) {
    // Expects no link to be set at the start, which relies on no earlier test leaving one set.
    EXPECT_EQ(core::GetDebugConnection(), nullptr);
    {
        DebugConnection link(0);
        core::SetDebugConnection(&link);
        EXPECT_EQ(core::GetDebugConnection(), &link);
    }
    // A link going away takes itself out.
    EXPECT_EQ(core::GetDebugConnection(), nullptr);
    // With a null link, DebugConnectionSend is expected to return false.
    EXPECT_FALSE(core::DebugConnectionSend(nullptr, "m", "1", 1));
}

} // namespace
