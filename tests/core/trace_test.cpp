/*
 * Tests the trace system: wildcard matching, the pattern filter and its channels, how statements
 * join or break lines in the trace files, the "trace" debug command, error reports echoed to
 * standard error, libxml2 messages routed into the trace, and Crash. Tests on a local Trace leave
 * nothing behind. Tests that use the global functions (AddTracePattern, TraceError,
 * EnableErrorReports) switch their patterns and echo off again at the end, because that state
 * outlives the test. TraceFiles moves each test into its own temporary folder, so the files land
 * there and are removed afterwards.
 */
#include "core/crash.h"
#include "core/debug_command.h"
#include "core/trace.h"
#include "core/trace_state.h"
#include "core/wildcard.h"
#include "core/xml_errors.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace core;
using namespace core::debug;

namespace {

// Runs each test in a fresh temporary folder, so the trace files land there.
class TraceFiles : public testing::Test {
protected:
    // Saves the working folder so TearDown can return to it before deleting the temporary one.
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        char folder[] = "/tmp/kb_trace_XXXXXX";
        // mkdtemp overwrites the XXXXXX in place, so the template must be a writable array and not
        // a string literal.
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override {
        // Closes the global trace's files before the folder they were written into is removed.
        CloseTraceOutputs();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    std::string Read(const char* name) const {
        // Binary mode returns the bytes exactly as written; a missing file reads back as empty
        // text.
        std::ifstream in(m_folder / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const char* name) const { return std::filesystem::exists(m_folder / name); }

    // One statement on the given trace state, asking the filter first as the game does.
    static void Statement(Trace& trace, const char* id, int level, const char* text) {
        // Begin is only reached when IsEnabled says yes; the text goes in as the argument of a
        // "%s" format.
        if (trace.IsEnabled(id)) {
            trace.Begin(id, level) << stream::NewPrintFormatter(nullptr, 0) << "%s" << text << stream::End;
        }
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
};

} // namespace

// The rules shown by the cases: '*' matches any run, including an empty one, that holds no '@'.
// '?' matches exactly one character other than '@'. A lowercase pattern letter also matches its
// uppercase form in the name, but an uppercase pattern letter matches only itself.
TEST(Wildcard, MatchTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"a*", "a", true},
        {"a*b", "a", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"abc", "ab", false},
        {"?", "x", true},
        {"?", "@", false},
        {"?", "", false},
        {"*?", "", false},
        {"a**", "a", false},
        {"*final", "asset_final", true},
        {"asset*", "asset_final", true},
        {"asset*", "ASSET_FINAL", true},
        {"aSSet*", "asset_final", false},
        {"aSSet*", "aSSet_x", true},
        {"a*c", "ab@c", false}, // '*' never runs across an '@'
        {"a*@c", "ab@c", true},
        {"*@*", "a@b", true},
        {"@*", "@ship", true},
        {"fi?esys", "filesys", true},
        {"#*", "#err", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.name, std::strlen(c.name), c.pattern), c.match)
            << "pattern '" << c.pattern << "' name '" << c.name << "'";
    }
    // The name's length is 5, so only "level" is compared and ".cpp" is ignored.
    EXPECT_TRUE(WildcardMatch("level.cpp", 5, "level")); // only length bytes of the name count
    // Many stars that almost match: answered at once, not by trying every way to split the name.
    const std::string name(40, 'a');
    // The pattern is "*a" twelve times, 24 characters, tried against a name of 40 'a's.
    std::string stars;
    for (int i = 0; i < 12; ++i) {
        stars += "*a";
    }
    // The final 'b' can never match. Trying every placement of 12 stars over 40 characters would
    // take far too long, so this line also checks speed.
    EXPECT_FALSE(WildcardMatch(name.c_str(), name.size(), (stars + "b").c_str()));
    EXPECT_TRUE(WildcardMatch(name.c_str(), name.size(), stars.c_str()));
    // The name is 40 'a's, then "@a", length 42. No star may cross the '@' and the pattern holds
    // no '@', so there is no match.
    EXPECT_FALSE(WildcardMatch((name + "@a").c_str(), name.size() + 2, (stars + "a").c_str()));
}

namespace {

// The matcher as first written: try every length for each '*'. Exponential, but plain to read,
// so it is the reference for every short pattern and name.
bool ReferenceMatch(const char* name, std::size_t length, const char* pattern) {
    // Name and pattern advance together. A pattern that runs out before the name does fails.
    for (std::size_t i = 0; i < length; ++i, ++pattern) {
        const char p = *pattern;
        if (p == '\0') {
            return false;
        }
        if (p == '*') {
            // A final '*' takes the rest of the name, whatever it holds.
            if (pattern[1] == '\0') {
                return true;
            }
            // Tries each count of characters for the star to skip. The search stops once a skipped
            // character is '@'. The loop never skips the whole remaining name; that case is
            // settled at the end of the function.
            for (std::size_t skip = 0; i + skip < length; ++skip) {
                if (skip > 0 && name[i + skip - 1] == '@') {
                    return false;
                }
                if (ReferenceMatch(name + i + skip, length - i - skip, pattern + 1)) {
                    return true;
                }
            }
            return false;
        }
        // Case folding goes one way only: pattern 'a' matches name 'A', but pattern 'A' does not
        // match name 'a'.
        const bool same = p == name[i] || (name[i] >= 'A' && name[i] <= 'Z' && p == name[i] - 'A' + 'a');
        if (p == '?' ? name[i] == '@' : !same) {
            return false;
        }
    }
    // Once the name is used up, only an empty pattern or a lone '*' matches. So "a**" fails on
    // "a", and "*?" fails on "".
    return *pattern == '\0' || (pattern[0] == '*' && pattern[1] == '\0');
}

// Every string up to `maxLength` characters over `letters`.
std::vector<std::string> AllStrings(const std::string& letters, std::size_t maxLength) {
    std::vector<std::string> out{""};
    // Builds the strings in layers by length: [from, to) holds the newest layer, and each entry
    // gets every letter appended. With 4 letters and length 5 this gives 1+4+16+64+256+1024 = 1365
    // strings.
    for (std::size_t from = 0; out.back().size() < maxLength;) {
        const std::size_t to = out.size();
        for (std::size_t k = from; k < to; ++k) {
            for (char c : letters) {
                out.push_back(out[k] + c);
            }
        }
        from = to;
    }
    return out;
}

} // namespace

// That is 1365 patterns by 364 names (1+3+9+27+81+243), about half a million pairs.
TEST(Wildcard, AgreesWithTheReferenceOnEveryShortCase) {
    const std::vector<std::string> patterns = AllStrings("a?*@", 5);
    const std::vector<std::string> names = AllStrings("ab@", 5);
    int differences = 0;
    for (const std::string& pattern : patterns) {
        for (const std::string& name : names) {
            const bool expected = ReferenceMatch(name.c_str(), name.size(), pattern.c_str());
            // Every difference is counted, but only the first 10 are reported, to keep the output
            // short.
            if (WildcardMatch(name.c_str(), name.size(), pattern.c_str()) != expected &&
                ++differences <= 10) {
                ADD_FAILURE() << "pattern '" << pattern << "' name '" << name << "' should give " << expected;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// Ids with a path such as ".\\" or "src/" are matched by their file-name part. Among matching
// patterns the last one decides both on/off and channel. A disabled id reports channel 0.
TEST(TraceFilter, PatternTable) {
    struct Case {
        std::vector<TracePattern> patterns;
        const char* id;
        bool enabled;
        std::uint32_t channel;
    } cases[] = {
        {{}, ".\\asset_final.cpp", false, 0},
        {{{"*", true, 0}, {"asset*", false, 0}}, ".\\asset_final.cpp", false, 0}, // the last match wins
        {{{"*", true, 0}, {"asset*", false, 0}}, ".\\filesys.cpp", true, 0},
        {{{"aSSet*", true, 0}}, ".\\asset_final.cpp", false, 0},
        {{{"level*", true, 3}}, ".\\Level.cpp", true, 3},
        {{{"level*", true, 3}}, "src/level.cpp", true, 3},
        {{{"#*", true, 7}}, "#err", true, 7},
        {{{"*", true, 0}}, "@ship", false, 0}, // object ids only meet object patterns
        {{{"@s*", true, 2}}, "@ship", true, 2},
        {{{"@*", true, 2}}, ".\\filesys.cpp", false, 0},
    };
    for (const auto& c : cases) {
        Trace trace;
        for (const auto& p : c.patterns) {
            trace.AddPattern(p.text.c_str(), p.on, p.channel);
        }
        EXPECT_EQ(trace.IsEnabled(c.id), c.enabled) << c.id;
        EXPECT_EQ(trace.SelectedChannel(), c.channel) << c.id;
    }
}

// Adding an existing text with the same flag changes nothing, channel included. With the opposite
// flag, the entry flips in place rather than being appended.
TEST(TraceFilter, CacheFollowsPatternChangesAndEnableFlag) {
    Trace trace;
    const char* id = ".\\filesys.cpp";
    EXPECT_FALSE(trace.IsEnabled(id));
    trace.AddPattern("file*", true, 4);
    EXPECT_TRUE(trace.IsEnabled(id));
    trace.AddPattern("file*", true, 9); // same text, same flag: unchanged
    EXPECT_EQ(trace.Patterns().at(0).channel, 4u);
    trace.AddPattern("file*", false, 0);
    EXPECT_FALSE(trace.IsEnabled(id));
    EXPECT_EQ(trace.Patterns().size(), 1u);
    // Clearing leaves exactly one pattern, "#*", so '#' ids stay traced.
    trace.ClearPatterns();
    ASSERT_EQ(trace.Patterns().size(), 1u);
    EXPECT_EQ(trace.Patterns()[0].text, "#*");
    EXPECT_TRUE(trace.IsEnabled("#err"));
    trace.SetEnabled(false);
    EXPECT_FALSE(trace.IsEnabled("#err"));
    // A null id is never enabled.
    EXPECT_FALSE(trace.IsEnabled(nullptr));
}

// A statement without a newline leaves the line open. The next one continues that line only if it
// has the same id and level 0. Otherwise a newline is written first, but only when the line is
// still open.
TEST_F(TraceFiles, StatementsShareOrBreakLines) {
    Trace trace;
    trace.AddPattern("*", true, 0);
    trace.AddPattern("#*", true, 0);
    const char* a = ".\\a.cpp";
    const char* b = ".\\b.cpp";
    Statement(trace, a, 0, "one");
    Statement(trace, a, 0, "+two");      // same id, level 0: the line goes on
    Statement(trace, b, 0, "three");     // another id ends the open line
    Statement(trace, b, 2, "four\n");    // level 2 ends it too
    Statement(trace, "#err", 1, "five"); // the line already ended: no empty line
    trace.CloseOutputs();
    // The expected file ends without a newline, because "five" left its line open.
    EXPECT_EQ(Read("trace.log"), "one+two\nthree\nfour\nfive");
}

// Channel n goes to "trace<n>.log" and channel 0 to "trace.log". The help text gives the range as
// 0..99, so channel 100 falls back to 0.
TEST_F(TraceFiles, ChannelsWriteTheirOwnFiles) {
    Trace trace;
    trace.AddPattern("level*", true, 3);
    trace.AddPattern("far*", true, 100); // out of range: channel 0
    Statement(trace, ".\\Level.cpp", 0, "to three\n");
    Statement(trace, ".\\far.cpp", 0, "to zero\n");
    Statement(trace, ".\\other.cpp", 0, "filtered out\n");
    trace.CloseOutputs();
    EXPECT_EQ(Read("trace3.log"), "to three\n");
    EXPECT_EQ(Read("trace.log"), "to zero\n");
    // No statement went to channel 1, so it has no file.
    EXPECT_FALSE(Exists("trace1.log"));
}

TEST_F(TraceFiles, TraceCommand) {
    Trace trace;
    // A leading number in the argument selects the channel: "3 level*" gives channel 3 and pattern
    // "level*".
    EXPECT_TRUE(trace.Command("on", "3 level*"));
    EXPECT_TRUE(trace.Command("on", "asset*"));
    // "off" with the same text flips the existing entry, so there are two patterns, not three.
    EXPECT_TRUE(trace.Command("off", "asset*"));
    ASSERT_EQ(trace.Patterns().size(), 2u);
    EXPECT_EQ(trace.Patterns()[0].text, "level*");
    EXPECT_EQ(trace.Patterns()[0].channel, 3u);
    EXPECT_FALSE(trace.Patterns()[1].on);
    EXPECT_TRUE(trace.IsEnabled(".\\Level.cpp"));
    EXPECT_FALSE(trace.IsEnabled(".\\asset_final.cpp"));

    EXPECT_TRUE(trace.Command("enable", "0"));
    EXPECT_FALSE(trace.IsEnabled(".\\Level.cpp"));
    EXPECT_TRUE(trace.Command("enable", "1"));
    EXPECT_TRUE(trace.Command("clear", nullptr));
    EXPECT_EQ(trace.Patterns().size(), 1u);

    int ship = 0;
    trace.NameObject("ship", &ship);
    EXPECT_TRUE(trace.Command("obj_on", "ship"));
    EXPECT_TRUE(trace.IsObjectOn(&ship));
    EXPECT_TRUE(trace.Command("obj_off", "ship"));
    EXPECT_FALSE(trace.IsObjectOn(&ship));
    // "$" followed by hex digits names an address directly; "$1F" is 0x1F.
    EXPECT_TRUE(trace.Command("obj_on", "$1F"));
    EXPECT_TRUE(trace.IsObjectOn(reinterpret_cast<const void*>(0x1F)));
    // An unknown object name still counts as a handled command.
    EXPECT_TRUE(trace.Command("obj_on", "nobody"));

    // An unknown subcommand, or none at all, returns false.
    EXPECT_FALSE(trace.Command("bogus", "x"));
    EXPECT_FALSE(trace.Command(nullptr, nullptr));

    // The help goes to channel 0, so it appears in trace.log.
    EXPECT_TRUE(trace.Command("?", ""));
    trace.CloseOutputs();
    EXPECT_EQ(Read("trace.log"),
              "trace commands:\n\nenable (0|1)\n\tglobally enable/disable tracing\nclear\n\tclear list of "
              "traced IDs "
              "(leaves only '#*' enabled)\non [index, 0..99] (pattern)\n\tadd pattern to 'on' list (enables "
              "tracing of "
              "IDs)\n\tif specified index defines into which trace file to write to\noff (pattern)\n\tadd "
              "pattern to "
              "'off' list; last pattern matched 'wins'\nobj_on $hex-addr\nobj_on name\n\tenable tracing for "
              "the given "
              "object\nobj_off $hex-addr\nobj_off name\n\tdisable tracing for the given object\n");
}

TEST(DebugCommands, TraceIsRegisteredAtStart) {
    // "trace" is already found before any test registers it.
    EXPECT_EQ(FindDebugCommand("trace"), &TraceCommand);
    auto handler = [](const char*, const char*) { return true; };
    RegisterDebugCommand("probe", handler);
    EXPECT_NE(FindDebugCommand("probe"), nullptr);
    UnregisterDebugCommand("probe");
    // Unregistering a name that is not present is harmless.
    UnregisterDebugCommand("probe"); // absent: nothing happens
    EXPECT_EQ(FindDebugCommand("probe"), nullptr);
}

TEST_F(TraceFiles, TraceErrorReachesTheLogOnceSwitchedOn) {
    // No pattern is on yet, so nothing is written and no trace.log is created.
    TraceError("lost %s\n", "sample");
    CloseTraceOutputs();
    EXPECT_FALSE(Exists("trace.log")); // the pattern list starts empty
    AddTracePattern("#e*", true, 0);
    TraceError("lost %s %d\n", "sample", 7);
    // Switching the pattern back off leaves the global trace as later tests expect it.
    AddTracePattern("#e*", false, 0);
    CloseTraceOutputs();
    EXPECT_EQ(Read("trace.log"), "lost sample 7\n");
}

TEST_F(TraceFiles, ErrorReportsGoToTheLogAndToStandardErrorOnceTheGameAsks) {
    struct Case {
        const char* id;
        int level;
        const char* text;
        bool logged; // in trace.log
        bool echoed; // on standard error
    };
    const Case cases[] = {
        {"#err", kTraceLevelError, "save failed\n", true, true},
        {"#err", kTraceLevelNormal, "an error's own note\n", true, false},
        {".\\Level.cpp", kTraceLevelNormal, "Loading\n", false, false},
        {"#sys", kTraceLevelSystem, "help\n", false, false},
    };
    // The first round runs before EnableErrorReports and expects nothing in the log or on standard
    // error. The second expects error-level "#err" statements in both places, other "#err" levels
    // only in the log, and the other ids nowhere.
    for (const bool asked : {false, true}) {
        // The program's own trace, as the game's start-up leaves it.
        if (asked) {
            EnableErrorReports();
        }
        testing::internal::CaptureStderr();
        for (const Case& c : cases) {
            if (IsTraceEnabled(c.id)) {
                TraceBegin(c.id, c.level)
                    << stream::NewPrintFormatter(nullptr, 0) << "%s" << c.text << stream::End;
            }
        }
        // What standard error shows is in the file already, before the trace is closed (a game
        // killed now has it too). Read first: taking the captured standard error flushes every
        // open file.
        const std::string loggedAtOnce = Read("trace.log");
        // Capturing standard error has to come after the first read, since taking the capture
        // flushes every open file.
        const std::string echoed = testing::internal::GetCapturedStderr();
        CloseTraceOutputs();
        const std::string logged = Read("trace.log");
        for (const Case& c : cases) {
            if (asked && c.echoed) {
                EXPECT_NE(loggedAtOnce.find(c.text), std::string::npos) << c.text;
            }
            EXPECT_EQ(logged.find(c.text) != std::string::npos, asked && c.logged) << c.text;
            EXPECT_EQ(echoed.find(c.text) != std::string::npos, asked && c.echoed) << c.text;
        }
        // Removing the file lets the second round see only its own lines; removing a missing file
        // does nothing.
        std::filesystem::remove(m_folder / "trace.log");
    }
    // EnableErrorReports switched on the error pattern and the echo in the global trace, so both
    // are turned off here.
    AddTracePattern(kTraceIdError, false, 0);
    Trace::Instance().SetErrorEcho(false);
}

TEST_F(TraceFiles, TheXmlLibrarysMessagesAreErrorReportsToo) {
    EnableErrorReports();
    RouteXmlErrorsToTrace();
    testing::internal::CaptureStderr();
    // A missing file yields a warning, and mismatched tags yield an error that carries the file
    // name and line.
    EXPECT_EQ(xmlReadFile("missing.xml", nullptr, 0), nullptr);
    const char broken[] = "<levels><level></levels>";
    EXPECT_EQ(xmlReadMemory(broken, sizeof broken - 1, "broken.xml", nullptr, 0), nullptr);
    // The library's piecewise messages, one far longer than a line of a fixed buffer: each is a line
    // of its own.
    const std::string longMessage(3000, 'a');
    // A 3000-character message must come out whole, on a line of its own.
    xmlGenericError(xmlGenericErrorContext, "%s\n", longMessage.c_str());
    xmlGenericError(xmlGenericErrorContext, "second %s\n", "message");
    // At once, as a killed game leaves it (taking the captured standard error flushes every file).
    const std::string logged = Read("trace.log");
    const std::string echoed = testing::internal::GetCapturedStderr();
    // The library's own error handling comes back before any checks, so a failed assertion cannot
    // leave the handlers pointing at the trace.
    RestoreXmlErrors();
    AddTracePattern(kTraceIdError, false, 0);
    Trace::Instance().SetErrorEcho(false);

    // Each message once, the same in both places, each at the start of a line of the trace's own.
    EXPECT_EQ(echoed, logged);
    for (const std::string& expected :
         {std::string("xml: warning: failed to load external entity \"missing.xml\"\n"),
          std::string("xml: error: broken.xml:1: Opening and ending tag mismatch"),
          "xml: " + longMessage + "\n", std::string("xml: second message\n")}) {
        const std::size_t at = logged.find(expected);
        ASSERT_NE(at, std::string::npos) << expected << " in:\n" << logged;
        EXPECT_TRUE(at == 0 || logged[at - 1] == '\n') << expected << " in:\n" << logged;
        // Searching again from one past the first hit shows the message appears only once.
        EXPECT_EQ(logged.find(expected, at + 1), std::string::npos) << expected;
    }
}

TEST_F(TraceFiles, CrashReportsAndExitsWith666) {
    // EXPECT_EXIT runs the block in a child process, which writes trace.log into the same folder;
    // the parent reads it afterwards.
    CloseTraceOutputs(); // the child must not inherit open trace files
    const std::string message(600, 'm');
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            Crash("%s", message.c_str());
        },
        testing::ExitedWithCode(666 & 0xFF), "Crash: m{499}\n");
    const std::string dashes(70, '-');
    // The file gets a line of 70 dashes, then "CRASH:", then the same 499 characters.
    EXPECT_EQ(Read("trace.log"), dashes + "\nCRASH:\n" + std::string(499, 'm') + "\n");
}
