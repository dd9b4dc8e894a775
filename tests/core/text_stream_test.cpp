#include "core/print_formatter.h"
#include "core/text_stream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace core;
using namespace core::stream;

namespace {

// A stream that keeps what reaches its sink, one entry per raw write.
class RecordingStream : public TextOutputBase {
public:
    explicit RecordingStream(int kind) : m_kind(kind) {}
    int GetCharKind() override { return m_kind; }
    void WriteRaw(const void* text, int count) override {
        if (m_kind == kCharWide) {
            const auto* units = static_cast<const char16_t*>(text);
            raws.push_back(std::u16string(units, units + count));
        } else {
            const auto* bytes = static_cast<const unsigned char*>(text);
            raws.push_back(std::u16string(bytes, bytes + count));
        }
    }
    std::u16string All() const {
        std::u16string all;
        for (const auto& r : raws) {
            all += r;
        }
        return all;
    }
    std::string Narrow() const {
        std::string out;
        for (char16_t c : All()) {
            out += static_cast<char>(c);
        }
        return out;
    }

    std::vector<std::u16string> raws;

private:
    int m_kind;
};

std::string Format(const char* format, const std::vector<std::string>& args) {
    RecordingStream out(kCharNarrow);
    out << NewPrintFormatter(nullptr, 0) << format;
    for (const auto& a : args) {
        out << a;
    }
    out << End;
    return out.Narrow();
}

// Records whether the stream finished or released it.
class ProbeFormatter : public TextOutputFormatterBase {
public:
    ProbeFormatter(bool* finished, bool* released) : m_finished(finished), m_released(released) {}
    void Write(const void*, int, int) override {}
    void Finish() override { *m_finished = true; }
    void Release() override {
        *m_released = true;
        TextOutputFormatterBase::Release();
    }

private:
    bool* m_finished;
    bool* m_released;
};

} // namespace

TEST(PrintFormatter, ConversionTable) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"x=%d\n", {"5"}, "x=5\n"},
        {"%5d|%-5d|%05d", {"42", "42", "42"}, "   42|42   |00042"},
        {"%05i|%05u", {"42", "42"}, "   42|   42"}, // '0' pads only d, x, X, e, f, g
        {"%.4d", {"7"}, "0007"},
        {"%+d %+d", {"5", "-5"}, "+5 -5"},
        {"%08x", {"255"}, "000000ff"},
        {"%08x", {"-1"}, "000000-1"}, // not all digits: padded as it stands
        {"%X", {"48879"}, "BEEF"},
        {"%x", {"4294967295"}, "ffffffff"},
        {"%c%c", {"65", "xy"}, "Axy"},
        {"%o", {"5459524"}, "SND"}, // 0x534E44
        {"%o|%o", {"1330659660", "CD"}, "OPAL|CD"},
        {"%f", {"3.14159265"}, "3.141592"}, // cut, not rounded
        {"%.2f|%.0f|%f", {"2", "2.5", "1.5e-05"}, "2.00|2|1.500000e-05"},
        {"%+f|%08.2f", {"-1.5", "3.14159"}, "-1.500000|00003.14"},
        {"%.3s|%.9s|%.0s", {"abcdef", "abc", "abc"}, "abc|abc|abc"},
        {"%-5s|%5s", {"ab", "ab"}, "ab   |   ab"},
        {"%S", {"\t\x01"}, "\\t\\x01"},
        {"%S", {"a'b\"c\r\n"}, "a\\'b\\\"c\\r\\n"},
        {"%6S|", {"\t"}, "    \\t|"}, // the escaped length counts for the width
        {"a%db%dc", {}, "a"},         // the first conversion gets an empty argument, the rest is not written
        {"100%% %d%%", {"7"}, "100% 7%"},
        {"%s %s", {"a", "b", "c"}, "a b"}, // an argument beyond the format is dropped
        {"%*d|", {"5", "42"}, "   42|"},   // '*': the width comes as the argument before the value
        {"plain", {}, "plain"},
        {"%q", {"z"}, "z"}, // an unknown conversion writes the text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
    }
}

TEST(PrintFormatter, StreamOperatorsWriteArgumentsAsText) {
    RecordingStream out(kCharNarrow);
    const Guid guid{{0xAB, 1, 2, 0xFFFFFFFFu}};
    out << NewPrintFormatter(nullptr, 0) << "%d %u %d %u [%s] %s %s" << INT32_MIN << UINT32_MAX
        << std::int64_t{-5000000000} << std::uint64_t{18446744073709551615u} << guid << 0.5 << u"wide" << End;
    EXPECT_EQ(out.Narrow(),
              "-2147483648 4294967295 -5000000000 18446744073709551615 [000000ab.1.2.ffffffff] 0.5 wide");
    ASSERT_EQ(out.raws.size(), 1u); // the nested Guid formatter fed the outer one, not the sink
}

TEST(PrintFormatter, WideFormatIntoWideSink) {
    RecordingStream out(kCharWide);
    out << NewPrintFormatter(nullptr, 0) << u"%s=%d \u00E4\u4E2D" << u"k\u4E2D" << 5 << End;
    EXPECT_EQ(out.All(), u"k\u4E2D=5 \u00E4\u4E2D");
}

TEST(PrintFormatter, CallerBufferCutsSilently) {
    char buffer[16];
    RecordingStream out(kCharNarrow);
    out << NewPrintFormatter(buffer, sizeof buffer) << "%s" << std::string(40, 'z') << End;
    EXPECT_EQ(out.Narrow(), std::string(14, 'z')); // the format takes two bytes of the sixteen

    RecordingStream none(kCharNarrow);
    none << NewPrintFormatter(buffer, 4) << "abcdefgh" << End; // format cut to "abcd", no room for output
    EXPECT_EQ(none.Narrow(), "");
}

TEST(PrintFormatter, OwnBufferGrowsToAnySize) {
    const std::string big(100000, 'q');
    EXPECT_EQ(Format("<%s>", {big}), "<" + big + ">");
}

TEST(TextOutput, ConvertsBetweenKindsInChunks) {
    RecordingStream wide(kCharWide);
    wide << std::string(1300, 'a').c_str();
    ASSERT_EQ(wide.raws.size(), 3u);
    EXPECT_EQ(wide.raws[0].size(), 512u);
    EXPECT_EQ(wide.raws[2].size(), 276u);

    RecordingStream narrow(kCharNarrow);
    narrow << u"\u00E9\u4E2Dx";
    EXPECT_EQ(narrow.All(), u"\u00E9 x"); // above 255 becomes a space, the low byte is kept otherwise

    // A kind that is neither narrow nor wide counts one byte a character.
    RecordingStream odd(kCharNarrow);
    odd.Write("abc", 3, 2);
    EXPECT_EQ(odd.All(), u"abc");
    RecordingStream oddWide(kCharWide);
    oddWide.Write("abc", 3, 2);
    EXPECT_EQ(oddWide.All(), u"abc");

    RecordingStream empty(kCharNarrow);
    empty << "";
    empty.Write("abc", -1, kCharNarrow);
    EXPECT_TRUE(empty.raws.empty());
}

TEST(TextOutput, PopFinishesButDestructionOnlyReleases) {
    bool finished = false;
    bool released = false;
    {
        RecordingStream out(kCharNarrow);
        out << new ProbeFormatter(&finished, &released);
        out << End;
        EXPECT_TRUE(finished);
        EXPECT_TRUE(released);
        EXPECT_EQ(out.TopFormatter(), nullptr);
        out << End; // popping an empty stack does nothing
    }
    finished = released = false;
    {
        RecordingStream out(kCharNarrow);
        out << NewPrintFormatter(nullptr, 0) << "never %s"
            << "finished";
        out << new ProbeFormatter(&finished, &released);
    }
    EXPECT_FALSE(finished);
    EXPECT_TRUE(released);
}
