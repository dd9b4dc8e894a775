/*
 * Carries text from the stream operators to a sink through a stack of formatters. Each write is
 * first brought to the sink's character kind, then handed to the top formatter, or to WriteRaw
 * when none is pushed. Popping unlinks a formatter before its Finish, so the finished text lands
 * one level lower. The operators turn texts, integers, doubles and Guids into single writes, so
 * each becomes one argument for a print formatter.
 */
#include "core/text_stream.h"

#include "core/number_text.h"
#include "core/print_formatter.h"

#include <cstdio>
#include <cstring>

namespace core::stream {
namespace {

// Conversions between the text kinds go through a local buffer of this many characters.
constexpr int kChunk = 512;

// Builds the decimal digits, puts a '-' in front for negatives and narrows each unit to a byte.
// The longest magnitude, 18446744073709551615, has 20 digits, so 21 characters with the sign fit
// in text.
TextOutputBase& WriteDigits(TextOutputBase& out, bool negative, std::uint64_t magnitude) {
    std::u16string digits = GenerateDigits(magnitude, 10, false);
    if (negative) {
        digits.insert(digits.begin(), u'-');
    }
    char text[24];
    std::size_t n = 0;
    for (char16_t c : digits) {
        text[n++] = static_cast<char>(c);
    }
    out.Write(text, static_cast<int>(n), kCharNarrow);
    return out;
}

// The magnitude of a signed value, computed without signed overflow.
std::uint64_t Magnitude(std::int64_t value) {
    // Negating in unsigned arithmetic covers the most negative value: -9223372036854775808 gives
    // 9223372036854775808, which has no signed counterpart.
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? 0u - bits : bits;
}

} // namespace

void TextOutputFormatterBase::Attach(TextOutputBase* stream, TextOutputFormatterBase* next) {
    m_stream = stream;
    m_next = next;
}

void TextOutputFormatterBase::Release() {
    delete this;
}

TextOutputBase::~TextOutputBase() {
    while (m_top != nullptr) {
        TextOutputFormatterBase* top = m_top;
        m_top = top->Next();
        top->Release();
    }
}

void TextOutputBase::Write(const void* text, int count, int kind) {
    if (count < 0) {
        return;
    }
    // The sink's kind is asked for once, at the first write, and kept.
    if (m_sinkKind == -1) {
        m_sinkKind = GetCharKind();
    }
    // Any kind but wide counts one byte a character, so only wide against not wide converts.
    if ((kind == kCharWide) == (m_sinkKind == kCharWide) || count == 0) {
        PassOn(text, count, m_sinkKind);
    } else if (m_sinkKind == kCharWide) {
        WriteNarrowAsWide(static_cast<const char*>(text), count);
    } else {
        WriteWideAsNarrow(static_cast<const char16_t*>(text), count);
    }
}

void TextOutputBase::PassOn(const void* text, int count, int kind) {
    if (m_top != nullptr) {
        m_top->Write(text, count, kind);
    } else if (count > 0) {
        WriteRaw(text, count);
    }
}

void TextOutputBase::WriteNarrowAsWide(const char* text, int count) {
    char16_t chunk[kChunk];
    for (int done = 0; done < count;) {
        // Converts in pieces of at most kChunk characters: 1200 characters go on as writes of 512,
        // 512 and 176.
        const int n = count - done < kChunk ? count - done : kChunk;
        for (int i = 0; i < n; ++i) {
            chunk[i] = static_cast<unsigned char>(text[done + i]);
        }
        PassOn(chunk, n, kCharWide);
        done += n;
    }
}

void TextOutputBase::WriteWideAsNarrow(const char16_t* text, int count) {
    char chunk[kChunk];
    for (int done = 0; done < count;) {
        const int n = count - done < kChunk ? count - done : kChunk;
        for (int i = 0; i < n; ++i) {
            const char16_t c = text[done + i];
            // Units above 0xFF have no byte of their own and become a space: 0xE9 stays the byte
            // 0xE9, while 0x20AC is written as ' '.
            chunk[i] = c > 0xFF ? ' ' : static_cast<char>(static_cast<unsigned char>(c));
        }
        PassOn(chunk, n, kCharNarrow);
        done += n;
    }
}

void TextOutputBase::PushFormatter(TextOutputFormatterBase* formatter) {
    if (formatter == nullptr) {
        return;
    }
    // The new formatter keeps the old top as its next, which is where its own output goes.
    formatter->Attach(this, m_top);
    m_top = formatter;
}

void TextOutputBase::PopFormatter() {
    if (m_top == nullptr) {
        return;
    }
    TextOutputFormatterBase* top = m_top;
    // Unlinking comes before Finish, so what Finish sends to the stream goes to the formatter
    // below instead of back into this one.
    m_top = top->Next();
    top->Finish();
    top->Release();
}

TextOutputBase& operator<<(TextOutputBase& out, TextOutputFormatterBase* formatter) {
    if (formatter != nullptr) {
        out.PushFormatter(formatter);
    } else {
        out.PopFormatter();
    }
    return out;
}

TextOutputBase& operator<<(TextOutputBase& out, const char* text) {
    out.Write(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0, kCharNarrow);
    return out;
}

TextOutputBase& operator<<(TextOutputBase& out, const char16_t* text) {
    int n = 0;
    while (text != nullptr && text[n] != 0) {
        ++n;
    }
    out.Write(text, n, kCharWide);
    return out;
}

TextOutputBase& operator<<(TextOutputBase& out, const std::string& text) {
    out.Write(text.data(), static_cast<int>(text.size()), kCharNarrow);
    return out;
}

TextOutputBase& operator<<(TextOutputBase& out, const std::u16string& text) {
    out.Write(text.data(), static_cast<int>(text.size()), kCharWide);
    return out;
}

TextOutputBase& operator<<(TextOutputBase& out, std::int32_t value) {
    return WriteDigits(out, value < 0, Magnitude(value));
}

TextOutputBase& operator<<(TextOutputBase& out, std::uint32_t value) {
    return WriteDigits(out, false, value);
}

TextOutputBase& operator<<(TextOutputBase& out, std::int64_t value) {
    return WriteDigits(out, value < 0, Magnitude(value));
}

TextOutputBase& operator<<(TextOutputBase& out, std::uint64_t value) {
    return WriteDigits(out, false, value);
}

TextOutputBase& operator<<(TextOutputBase& out, long long value) {
    return out << static_cast<std::int64_t>(value);
}

TextOutputBase& operator<<(TextOutputBase& out, unsigned long long value) {
    return out << static_cast<std::uint64_t>(value);
}

TextOutputBase& operator<<(TextOutputBase& out, double value) {
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%.15g", value);
    out.Write(text, n > 0 ? n : 0, kCharNarrow);
    return out;
}

TextOutputBase& operator<<(TextOutputBase& out, const Guid& guid) {
    // A print formatter of its own is pushed and popped around the four words, so its finished
    // text goes to whatever lies below it, which in a trace statement is that statement's print
    // formatter.
    out << NewPrintFormatter(nullptr, 0) << "%08x.%x.%x.%x" << guid.w[0] << guid.w[1] << guid.w[2]
        << guid.w[3] << End;
    return out;
}

} // namespace core::stream
