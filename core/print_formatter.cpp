/*
 * Implements a printf-like formatter fed one text at a time: the first Write supplies the format
 * and fixes the output character width, and each later Write supplies one argument already
 * rendered as text. Each argument copies literal text up to the next conversion, parses its flags,
 * width and precision, and re-renders the text as hex, character, four-character code, escaped
 * string, fixed fraction or plain. Finish flushes the remaining literal and writes the whole
 * result to the stream in one call. Output lives in self-grown buffers or in one caller buffer
 * shared with the format copy.
 */
#include "core/print_formatter.h"

#include "core/number_text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace core::stream {
namespace {

// Widths and precisions beyond this are taken as this; no format of the game comes near it.
constexpr int kMaxField = 0xFFFF;
// Own output buffers double (plus what is needed) until they reach this size, then grow linearly.
constexpr std::size_t kDoublingLimit = 16384;
// The float conversions look at this many characters of the number's text.
constexpr std::size_t kMaxFloatText = 40;

// Wide text is copied as is and narrow bytes are zero-extended; a null text gives an empty string
// whatever the count.
std::u16string ToUnits(const void* text, int count, int kind) {
    std::u16string units(text != nullptr ? static_cast<std::size_t>(count) : 0, u'\0');
    if (units.empty()) {
        return units;
    }
    if (kind == kCharWide) {
        std::memcpy(units.data(), text, units.size() * sizeof(char16_t));
    } else {
        const auto* bytes = static_cast<const unsigned char*>(text);
        std::copy(bytes, bytes + count, units.begin());
    }
    return units;
}

bool HasWideCharacter(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

bool IsOneOf(char16_t c, const char* set) {
    for (; *set != '\0'; ++set) {
        if (c == static_cast<unsigned char>(*set)) {
            return true;
        }
    }
    return false;
}

// Used by %S: newline, return and tab become two-character escapes, quotes get a backslash, and
// other controls become \x with two lowercase hex digits, so 0x1 gives \x01.
std::u16string Escape(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        case u'\'':
        case u'"':
            out += u'\\';
            out += c;
            break;
        default:
            if (c < 0x20) {
                out += u"\\x";
                const std::u16string hex = GenerateDigits(c, 16, false);
                out += hex.size() < 2 ? u"0" + hex : hex;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// The number's text with its fraction cut or padded to the precision; an exponent part is kept.
std::u16string FixFraction(const std::u16string& text, int precision) {
    const std::size_t e = text.find(u'e');
    // The exponent part is split off first and the mantissa is capped at 40 characters.
    std::u16string mantissa = text.substr(0, std::min(e, kMaxFloatText));
    std::size_t dot = mantissa.find(u'.');
    if (dot == std::u16string::npos) {
        dot = mantissa.size();
        mantissa += u'.';
    }
    const std::size_t fraction = mantissa.size() - dot - 1;
    const auto wanted = static_cast<std::size_t>(precision);
    // "3.14159" with precision 2 gives "3.14", with 0 gives "3" (the dot goes too), and "5" with 3
    // gives "5.000".
    if (wanted == 0) {
        mantissa.resize(dot);
    } else if (fraction > wanted) {
        mantissa.resize(dot + 1 + wanted);
    } else {
        mantissa.append(wanted - fraction, u'0');
    }
    if (e != std::u16string::npos) {
        mantissa += text.substr(e);
    }
    return mantissa;
}

// Emits bytes from most significant down and skips zero bytes, so 0x534E44 gives "SND".
std::u16string FourCCText(std::uint32_t code) {
    std::u16string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char16_t>((code >> shift) & 0xFFu);
        if (byte != 0) {
            out += byte;
        }
    }
    return out;
}

// The float conversions work on decimal text only; wide text beyond 255 is written as a string.
bool IsFloatConversion(const PrintSpec& spec, const std::u16string& text) {
    return IsOneOf(spec.conversion, "efg") && !HasWideCharacter(text);
}

// With the '+' flag a number gets a sign of its own; the text's sign is taken off.
std::u16string TakeSign(const PrintSpec& spec, std::u16string& text) {
    const bool number = IsOneOf(spec.conversion, "diuxX") || IsFloatConversion(spec, text);
    if (!spec.plus || !number) {
        return {};
    }
    // The sign is read before the text's own sign is removed: "-7" gives sign "-" and text "7",
    // while "7" gives "+".
    const bool negative = !text.empty() && text[0] == u'-';
    if (!text.empty() && (text[0] == u'-' || text[0] == u'+')) {
        text.erase(0, 1);
    }
    return negative ? u"-" : u"+";
}

std::u16string PadPrecision(const PrintSpec& spec, std::u16string text) {
    const auto precision = static_cast<std::size_t>(spec.precision);
    // %.4d on "42" gives "0042"; longer text is kept whole.
    if (spec.hasPrecision && precision > text.size()) {
        text.insert(0, precision - text.size(), u'0');
    }
    return text;
}

std::u16string CutPrecision(const PrintSpec& spec, std::u16string text) {
    const auto precision = static_cast<std::size_t>(spec.precision);
    // Precision 0 cuts nothing; "hello" with .3 gives "hel".
    if (spec.hasPrecision && precision >= 1 && precision < text.size()) {
        text.resize(precision);
    }
    return text;
}

// The argument text as the conversion writes it, before sign and padding.
std::u16string Convert(const PrintSpec& spec, std::u16string text) {
    std::uint64_t value = 0;
    // digits is false for signs, spaces or empty text, and then the x, X, c and o cases keep the
    // argument text unchanged.
    const bool digits = ParseDecimal(text.data(), text.size(), &value);
    switch (spec.conversion) {
    case u'd':
    case u'i':
    case u'u':
        return PadPrecision(spec, std::move(text));
    case u'x':
    case u'X':
        return PadPrecision(spec,
                            digits ? GenerateDigits(value, 16, spec.conversion == u'X') : std::move(text));
    case u'c':
        // %c with "65" writes the single unit 65, 'A'.
        return CutPrecision(spec, digits ? std::u16string(1, static_cast<char16_t>(value)) : std::move(text));
    case u'o':
        return CutPrecision(spec, digits ? FourCCText(static_cast<std::uint32_t>(value)) : std::move(text));
    case u'S':
        return Escape(CutPrecision(spec, std::move(text)));
    default:
        if (IsFloatConversion(spec, text)) {
            return FixFraction(text, spec.hasPrecision ? spec.precision : 6);
        }
        return CutPrecision(spec, std::move(text));
    }
}

} // namespace

TextOutputFormatterPrint::TextOutputFormatterPrint(void* buffer, std::size_t capacity)
    : m_ownsBuffers(buffer == nullptr || capacity == 0) {
    if (!m_ownsBuffers) {
        m_callerBuffer = static_cast<unsigned char*>(buffer);
        m_callerCapacity = capacity;
    }
}

TextOutputFormatterPrint::~TextOutputFormatterPrint() {
    if (m_ownsBuffers) {
        delete[] m_format;
        delete[] m_out;
    }
}

void TextOutputFormatterPrint::Write(const void* text, int count, int kind) {
    if (count < 0) {
        return;
    }
    // Until a format has been taken m_kind is -1, so the first Write is the format, not an
    // argument.
    if (m_kind == -1) {
        TakeFormat(text, count, kind);
        return;
    }
    const std::u16string arg = ToUnits(text, count, kind);
    FormatArgument(arg.data(), arg.size());
}

void TextOutputFormatterPrint::Finish() {
    if (m_kind == -1) {
        return;
    }
    // An empty argument copies the literal tail; a conversion still left is formatted with empty
    // text.
    FormatArgument(u"", 0);
    if (Stream() != nullptr) {
        // m_outUsed counts bytes, so it is divided by the character size to give the count Write
        // expects.
        Stream()->Write(m_out, static_cast<int>(m_outUsed / static_cast<std::size_t>(CharSize(m_kind))),
                        m_kind);
    }
}

void TextOutputFormatterPrint::TakeFormat(const void* text, int count, int kind) {
    m_kind = kind;
    const std::size_t size = static_cast<std::size_t>(CharSize(kind));
    std::size_t bytes = static_cast<std::size_t>(count) * size;
    if (text == nullptr) {
        bytes = 0;
    }
    if (m_ownsBuffers) {
        // At least one byte is allocated so m_format is not null even for an empty format.
        m_format = new unsigned char[bytes > 0 ? bytes : 1];
    } else {
        // In a caller buffer the format copy comes first, cut to whole characters, and output
        // takes the rest: capacity 100 with a 30-byte format leaves 70 bytes.
        bytes = std::min(bytes, m_callerCapacity / size * size);
        m_format = m_callerBuffer;
        m_out = m_callerBuffer + bytes;
        m_outCapacity = m_callerCapacity - bytes;
    }
    if (bytes > 0) {
        std::memmove(m_format, text, bytes);
    }
    m_formatPos = 0;
    m_formatLeft = bytes / size;
}

// Returns 0 past the format's end so look-ahead needs no bounds check; wide units are copied out
// because m_format is a byte array.
char16_t TextOutputFormatterPrint::FormatAt(std::size_t offset) const {
    if (offset >= m_formatLeft) {
        return 0;
    }
    const std::size_t index = m_formatPos + offset;
    if (m_kind != kCharWide) {
        return m_format[index];
    }
    char16_t unit = 0;
    std::memcpy(&unit, m_format + index * 2, sizeof unit);
    return unit;
}

void TextOutputFormatterPrint::Advance(std::size_t count) {
    count = std::min(count, m_formatLeft);
    m_formatPos += count;
    m_formatLeft -= count;
}

void TextOutputFormatterPrint::CopyLiteral() {
    while (!AtFormatEnd()) {
        const char16_t c = FormatAt(0);
        // "%%" writes one '%' and consumes both; a lone '%' stops copying at the conversion.
        if (c == u'%') {
            if (FormatAt(1) != u'%') {
                return;
            }
            Advance(1);
        }
        Append(&c, 1);
        Advance(1);
    }
}

void TextOutputFormatterPrint::FormatArgument(const char16_t* arg, std::size_t length) {
    CopyLiteral();
    if (AtFormatEnd()) {
        return; // no conversion left for the argument
    }
    PrintSpec spec;
    if (!ParseSpec(spec, arg, length)) {
        return;
    }
    std::u16string text(arg, length);
    const std::u16string sign = TakeSign(spec, text);
    text = Convert(spec, std::move(text));
    AppendField(spec, sign, text);
}

void TextOutputFormatterPrint::AppendField(const PrintSpec& spec, const std::u16string& sign,
                                           const std::u16string& text) {
    const std::size_t field = sign.size() + text.size();
    const auto width = static_cast<std::size_t>(spec.width);
    // The sign counts toward the width: "+" and "5" in width 4 get two pad characters.
    const std::size_t pad = width > field ? width - field : 0;
    if (spec.minus) {
        Append(sign.data(), sign.size());
        Append(text.data(), text.size());
        AppendRepeated(u' ', pad);
    } else if (spec.zero && IsOneOf(spec.conversion, "dxXefg")) {
        Append(sign.data(), sign.size());
        AppendRepeated(u'0', pad);
        Append(text.data(), text.size());
    } else {
        AppendRepeated(u' ', pad);
        Append(sign.data(), sign.size());
        Append(text.data(), text.size());
    }
}

bool TextOutputFormatterPrint::ParseSpec(PrintSpec& spec, const char16_t* arg, std::size_t length) {
    const std::size_t start = m_formatPos;
    const std::size_t startLeft = m_formatLeft;
    Advance(1); // the '%'
    // Flags may repeat in any order; each only sets its own bit.
    for (char16_t c = FormatAt(0); !AtFormatEnd() && IsOneOf(c, "+-0"); c = FormatAt(0)) {
        spec.plus |= c == u'+';
        spec.minus |= c == u'-';
        spec.zero |= c == u'0';
        Advance(1);
    }
    // For "%*d" with arguments "5" then "42", the first sets m_starWidth to 5 and rewinds to the
    // '%', writing nothing; the second finds m_starPending and takes width 5.
    if (!AtFormatEnd() && FormatAt(0) == u'*') {
        if (!m_starPending) {
            // This argument is the width; the value follows as the next argument.
            std::uint64_t width = 0;
            ParseDecimal(arg, length, &width);
            m_starWidth = static_cast<int>(std::min<std::uint64_t>(width, kMaxField));
            m_starPending = true;
            m_formatPos = start;
            m_formatLeft = startLeft;
            return false;
        }
        spec.width = m_starWidth;
        m_starPending = false;
        Advance(1);
    }
    // Digits after '*' can widen but not narrow the star width, since the larger is kept.
    spec.width = std::max(spec.width, ReadNumber());
    if (!AtFormatEnd() && FormatAt(0) == u'.') {
        Advance(1);
        spec.hasPrecision = true;
        spec.precision = ReadNumber();
    }
    if (!AtFormatEnd()) {
        spec.conversion = FormatAt(0);
        Advance(1);
    }
    return true;
}

int TextOutputFormatterPrint::ReadNumber() {
    int value = 0;
    for (char16_t c = FormatAt(0); !AtFormatEnd() && c >= u'0' && c <= u'9'; c = FormatAt(0)) {
        // Clamped at each step, so "99999999" gives 65535 without int overflow.
        value = std::min(value * 10 + (c - u'0'), kMaxField);
        Advance(1);
    }
    return value;
}

void TextOutputFormatterPrint::Append(const char16_t* text, std::size_t count) {
    const std::size_t size = static_cast<std::size_t>(CharSize(m_kind));
    std::size_t fit = count;
    if (!Reserve(count * size)) {
        // With 3 bytes left in a narrow caller buffer, a 5-character append writes only 3.
        fit = (m_outCapacity - m_outUsed) / size; // a caller buffer cuts silently
        fit = std::min(fit, count);
    }
    for (std::size_t i = 0; i < fit; ++i) {
        if (size == 2) {
            std::memcpy(m_out + m_outUsed, &text[i], 2);
        } else {
            // Narrow output turns any unit above 255 into a space.
            m_out[m_outUsed] = text[i] > 0xFF ? ' ' : static_cast<unsigned char>(text[i]);
        }
        m_outUsed += size;
    }
}

void TextOutputFormatterPrint::AppendRepeated(char16_t c, std::size_t count) {
    const std::u16string run(count, c);
    Append(run.data(), run.size());
}

bool TextOutputFormatterPrint::Reserve(std::size_t bytes) {
    if (m_outUsed + bytes <= m_outCapacity) {
        return true;
    }
    if (!m_ownsBuffers) {
        return false;
    }
    // Below 16384 bytes capacity doubles plus the request: 100 bytes with 10 more needed grows to
    // 210; from 16384 up it grows by just the request.
    const std::size_t capacity =
        m_outCapacity < kDoublingLimit ? 2 * m_outCapacity + bytes : m_outCapacity + bytes;
    auto* grown = new unsigned char[capacity];
    if (m_outUsed > 0) {
        std::memcpy(grown, m_out, m_outUsed);
    }
    delete[] m_out;
    m_out = grown;
    m_outCapacity = capacity;
    return true;
}

TextOutputFormatterPrint* NewPrintFormatter(void* buffer, std::size_t capacity) {
    return new TextOutputFormatterPrint(buffer, capacity);
}

} // namespace core::stream
