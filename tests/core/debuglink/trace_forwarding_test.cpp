// Trace channel writes are copied to the debug link under the tag "!log".

#include "core/debug_connection.h"
#include "core/trace_output.h"
#include "tests/core/debuglink/tool_peer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace debuglink_test;

// Runs the test inside a fresh folder, so the channel's log file lands there.
class TraceForwardingTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
        old_dir_ = buffer;
        // mkdtemp fills in the XXXXXX in place, so dir then holds the created folder's path.
        char dir[] = "/tmp/kb_debuglink_XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        dir_ = dir;
        ASSERT_EQ(::chdir(dir_.c_str()), 0);
    }

    void TearDown() override {
        // Clears the global link, so nothing later writes to a link from this test.
        core::SetDebugConnection(nullptr);
        if (!old_dir_.empty()) {
            EXPECT_EQ(::chdir(old_dir_.c_str()), 0);
        }
        if (!dir_.empty()) {
            // Removes the file the index-7 channel is expected to write, so that rmdir finds the
            // folder empty.
            std::remove((dir_ + "/trace7.log").c_str());
            ::rmdir(dir_.c_str());
        }
    }

    std::string old_dir_;
    std::string dir_;
};

TEST_F(TraceForwardingTest, ChannelWritesReachTheToolAsLog) {
    core::DebugConnection link(0);
    link.Poll();
    ToolPeer tool;
    ASSERT_TRUE(tool.Connect(link.GetPort()));
    ASSERT_TRUE(RepeatUntil([&] { link.Poll(); }, [&] { return link.IsConnected(); }));
    core::SetDebugConnection(&link);

    {
        core::debug::TraceOutput channel;
        channel.SetIndex(7);
        // Each WriteRaw is expected to arrive as its own "!log" message, with the newline kept and
        // nothing added.
        channel.WriteRaw("first\n", 6);
        channel.WriteRaw("second", 6);
    }
    EXPECT_EQ(tool.ReceiveMessage(), "!log first\n");
    EXPECT_EQ(tool.ReceiveMessage(), "!log second");
}

TEST_F(TraceForwardingTest, WithoutALinkNothingIsSent) {
    core::DebugConnection link(0);
    link.Poll();
    ToolPeer tool;
    ASSERT_TRUE(tool.Connect(link.GetPort()));
    // No SetDebugConnection here. The "m 1" marker arriving as the first message shows the channel
    // sent nothing before it.
    ASSERT_TRUE(RepeatUntil([&] { link.Poll(); }, [&] { return link.IsConnected(); }));

    {
        core::debug::TraceOutput channel;
        channel.SetIndex(7);
        channel.WriteRaw("unseen\n", 7);
    }
    ASSERT_TRUE(link.Send("m", "1", 1));
    EXPECT_EQ(tool.ReceiveMessage(), "m 1");
}

} // namespace
