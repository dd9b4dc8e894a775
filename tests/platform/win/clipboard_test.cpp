// The clipboard shared with another program on the display: a text the other program put there is
// read, a text put there is read by the other program, and a clipboard the other program emptied
// or took with it when it ended gives nothing, never an older copy of what this program put there.
// The other program is clipboard_peer, a process with SDL of its own. Each test runs on an X server
// of its own (private_display.h), so nothing else takes or changes the clipboard meanwhile.

#include "platform/win/clipboard.h"
#include "platform/win/window.h"
#include "private_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The other program, with a pipe each way.
class Peer {
public:
    explicit Peer(const std::string& text) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]);
            close(out[0]);
            execl("./clipboard_peer", "clipboard_peer", text.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toPeer_ = in[1];
        fromPeer_ = out[0];
    }
    ~Peer() {
        close(toPeer_);
        close(fromPeer_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    void Send(const char* line) { (void)!write(toPeer_, line, std::strlen(line)); }
    // One line from the peer; the window messages are pumped meanwhile, so this process answers
    // the display's requests for its clipboard.
    std::string Line() {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            }
            pollfd ready{fromPeer_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) {
                continue;
            }
            char c = 0;
            if (read(fromPeer_, &c, 1) != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            line.push_back(c);
        }
        return line;
    }

private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
};

std::u16string ReadClipboard() {
    std::u16string text;
    if (OpenClipboard(nullptr)) {
        if (HGLOBAL block = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const char16_t*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
    }
    return text;
}

void WriteClipboard(const std::u16string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

TEST(ClipboardWithAnotherProgram, TextGoesBothWays) {
    if (!privatedisplay::InChild()) {
        privatedisplay::RunChild();
        return;
    }
    ASSERT_TRUE(std::filesystem::exists("clipboard_peer"));
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), 0); // the display is open
    Peer peer("Pilot \xC3\x85sa");
    ASSERT_EQ(peer.Line(), "set");
    EXPECT_EQ(ReadClipboard(), u"Pilot \u00C5sa");

    const std::u16string name = u"Ada Lovela";
    WriteClipboard(name);
    // Read back here first: the display has then made this program the owner.
    EXPECT_EQ(ReadClipboard(), name);
    peer.Send("read\n");
    EXPECT_EQ(peer.Line(), "Ada Lovela");
}

// What the other program does to the clipboard after it took it over from this program, and what
// it says when done.
struct TakenCase {
    const char* name;
    const char* command;
    const char* answer;
};

void PrintTo(const TakenCase& c, std::ostream* out) {
    *out << c.name;
}

class ClipboardTakenOver : public testing::TestWithParam<TakenCase> {};

TEST_P(ClipboardTakenOver, LeavesNothingOfThisProgramsOlderText) {
    if (!privatedisplay::InChild()) {
        privatedisplay::RunChild();
        return;
    }
    ASSERT_TRUE(std::filesystem::exists("clipboard_peer"));
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    WriteClipboard(u"Ada Lovela");
    ASSERT_EQ(ReadClipboard(), u"Ada Lovela");
    Peer peer("Pilot \xC3\x85sa");
    ASSERT_EQ(peer.Line(), "set");
    EXPECT_EQ(ReadClipboard(), u"Pilot \u00C5sa");
    peer.Send(GetParam().command);
    ASSERT_EQ(peer.Line(), GetParam().answer);
    EXPECT_EQ(ReadClipboard(), u"");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipboardTakenOver,
                         testing::Values(TakenCase{"emptied", "set \n", "set"},
                                         TakenCase{"owner_ended", "quit\n", "gone"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
