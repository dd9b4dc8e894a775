#pragma once
// The printf-style formatter. The first write it receives is the format; every later write is
// one argument, already in text form, for the next conversion of the format. Finish appends
// the rest of the format up to the next conversion and sends the output to the stream.
//
// Conversions work on the argument text: 'd' 'i' 'u' take it as it stands (precision pads with
// leading '0'); 'x' 'X' turn all-digit text into hexadecimal; 'c' turns all-digit text into
// that one character; 'o' turns all-digit text into a four-character code; 'e' 'f' 'g' fix the
// fraction of decimal text to the precision; 'S' escapes control characters and quotes; 's'
// and anything else write the text (precision cuts it). Flags '+', '-', '0', a width, and a
// '*' width taken from the argument before the value are understood.

#include "core/text_stream.h"

#include <cstddef>

namespace core::stream {

// One conversion specification of a format: "%" flags width "." precision conversion.
struct PrintSpec {
    bool plus = false;
    bool minus = false;
    bool zero = false;
    int width = 0;
    bool hasPrecision = false;
    int precision = 0;
    char16_t conversion = 0; // 0 when the format ended first
};

class TextOutputFormatterPrint : public TextOutputFormatterBase {
public:
    // Without a buffer (null or capacity 0) the formatter allocates its own. With one, the
    // format is copied to its front and the rest holds the output; what does not fit is cut.
    TextOutputFormatterPrint(void* buffer, std::size_t capacity);
    ~TextOutputFormatterPrint() override;

    void Write(const void* text, int count, int kind) override;
    void Finish() override;

private:
    void TakeFormat(const void* text, int count, int kind);
    void FormatArgument(const char16_t* arg, std::size_t length);
    bool AtFormatEnd() const { return m_formatLeft == 0; }
    char16_t FormatAt(std::size_t offset) const;
    void Advance(std::size_t count);
    void CopyLiteral();
    bool ParseSpec(PrintSpec& spec, const char16_t* arg, std::size_t length);
    int ReadNumber();
    void AppendField(const PrintSpec& spec, const std::u16string& sign, const std::u16string& text);
    void Append(const char16_t* text, std::size_t count);
    void AppendRepeated(char16_t c, std::size_t count);
    bool Reserve(std::size_t bytes);

    int m_kind = -1;
    bool m_ownsBuffers = true;
    bool m_starPending = false;
    unsigned char* m_callerBuffer = nullptr;
    std::size_t m_callerCapacity = 0;
    unsigned char* m_format = nullptr;
    std::size_t m_formatPos = 0;
    std::size_t m_formatLeft = 0;
    int m_starWidth = 0;
    unsigned char* m_out = nullptr;
    std::size_t m_outUsed = 0;
    std::size_t m_outCapacity = 0;
};

// A new print formatter; the trace statements pass no buffer (null, 0).
TextOutputFormatterPrint* NewPrintFormatter(void* buffer, std::size_t capacity);

} // namespace core::stream
