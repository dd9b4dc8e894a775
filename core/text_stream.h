#pragma once
// Text output streams and the formatter stack.
//
// A TextOutputBase writes narrow (kind 0, one byte a character) or wide (kind 1, UTF-16 units)
// text into a sink. Formatters pushed onto a stream see every write first; what a formatter
// produces goes to the formatter below it, or to the sink. The trace statements are built on
// this: push a print formatter, write the format, write each argument as text, then write the
// end marker (a null formatter), which pops the formatter and sends the finished line on.
//
//     out << NewPrintFormatter(nullptr, 0) << "x=%d\n" << 5 << core::stream::End;

#include "core/guid.h"

#include <cstdint>
#include <string>

namespace core::stream {

constexpr int kCharNarrow = 0;
constexpr int kCharWide = 1;

// Bytes a character of the given kind takes: 2 for wide, 1 for anything else.
constexpr int CharSize(int kind) {
    return kind == kCharWide ? 2 : 1;
}

class TextOutputBase;

class TextOutputFormatterBase {
public:
    TextOutputFormatterBase() = default;
    TextOutputFormatterBase(const TextOutputFormatterBase&) = delete;
    TextOutputFormatterBase& operator=(const TextOutputFormatterBase&) = delete;
    virtual ~TextOutputFormatterBase() = default;

    virtual void Attach(TextOutputBase* stream, TextOutputFormatterBase* next);
    // Deletes the formatter.
    virtual void Release();
    // text holds count characters of the given kind.
    virtual void Write(const void* text, int count, int kind) = 0;
    // Sends what the formatter holds on to the stream.
    virtual void Finish() = 0;

    TextOutputBase* Stream() const { return m_stream; }
    TextOutputFormatterBase* Next() const { return m_next; }

private:
    TextOutputBase* m_stream = nullptr;
    TextOutputFormatterBase* m_next = nullptr;
};

class TextOutputBase {
public:
    TextOutputBase() = default;
    TextOutputBase(const TextOutputBase&) = delete;
    TextOutputBase& operator=(const TextOutputBase&) = delete;
    // Releases the formatters still pushed without finishing them: the sink is already going away.
    virtual ~TextOutputBase();

    // The sink's character kind, 0 or 1.
    virtual int GetCharKind() = 0;
    // Writes count characters of the given kind through the formatter stack.
    virtual void Write(const void* text, int count, int kind);
    // The sink itself; receives text of the sink's kind.
    virtual void WriteRaw(const void* text, int count) = 0;
    virtual void WriteNarrowAsWide(const char* text, int count);
    virtual void WriteWideAsNarrow(const char16_t* text, int count);

    // A null formatter does nothing.
    void PushFormatter(TextOutputFormatterBase* formatter);
    // Unlinks the top formatter, then finishes and releases it. An empty stack does nothing.
    void PopFormatter();

    TextOutputFormatterBase* TopFormatter() const { return m_top; }

private:
    void PassOn(const void* text, int count, int kind);

    TextOutputFormatterBase* m_top = nullptr;
    int m_sinkKind = -1;
};

// The end marker of a formatted statement.
inline constexpr TextOutputFormatterBase* End = nullptr;

// A non-null formatter is pushed; the null end marker pops the top formatter.
TextOutputBase& operator<<(TextOutputBase& out, TextOutputFormatterBase* formatter);
// A null text is written as an empty argument.
TextOutputBase& operator<<(TextOutputBase& out, const char* text);
TextOutputBase& operator<<(TextOutputBase& out, const char16_t* text);
TextOutputBase& operator<<(TextOutputBase& out, const std::string& text);
TextOutputBase& operator<<(TextOutputBase& out, const std::u16string& text);
// Numbers are written as decimal text.
TextOutputBase& operator<<(TextOutputBase& out, std::int32_t value);
TextOutputBase& operator<<(TextOutputBase& out, std::uint32_t value);
TextOutputBase& operator<<(TextOutputBase& out, std::int64_t value);
TextOutputBase& operator<<(TextOutputBase& out, std::uint64_t value);
TextOutputBase& operator<<(TextOutputBase& out, long long value);
TextOutputBase& operator<<(TextOutputBase& out, unsigned long long value);
// Decimal text with up to 15 significant digits ("%.15g").
TextOutputBase& operator<<(TextOutputBase& out, double value);
// The identifier as "%08x.%x.%x.%x", word 0 first, through a print formatter of its own.
TextOutputBase& operator<<(TextOutputBase& out, const Guid& guid);

} // namespace core::stream
