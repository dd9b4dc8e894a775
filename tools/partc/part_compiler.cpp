/*
 * Parses the emitter text line by line into ParticleEmitterDesc records and packs them behind a
 * small header. CompilePartText cuts each line at its comment and reads it with a fresh
 * LineReader. "emitter" appends a DefaultDesc and opens it, "end" closes it, and any other key
 * goes to ParseProperty for the open record. ParseProperty finds the target through the PairFields
 * map, IndexedPair, or its own cases for mode, switches, gravity, limit and textures. Values are
 * parsed by ParsePair into one or two ParseTerm results. The first bad line stops the compile, and
 * its number is put before the message.
 */
#include "tools/partc/part_compiler.h"

#include "render/particle_asset.h"
#include "tools/lib/ast_writer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace tools::partc {

namespace {

using renderengine::render::ParticleEmitterDesc;
using renderengine::render::ParticleParam;
using renderengine::render::ParticleParamPair;

constexpr std::uint32_t kFormatVersion = 1; // the entry's first word; the game does not read it

// A cursor over one line. Each reader skips blanks, then consumes only what it matched; on a
// failed match pos_ stays just past the blanks, so the caller can try another reader on the same
// text.
class LineReader {
public:
    explicit LineReader(std::string_view line) : text_(line) {}

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])) != 0) {
            ++pos_;
        }
    }
    // Also serves as the trailing-text check: a line holding only blanks or a cut-off comment is
    // at its end at once.
    bool AtEnd() {
        SkipSpace();
        return pos_ >= text_.size();
    }
    bool Accept(char c) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Returns an empty view, without moving, when the next character is not a letter, digit, '-',
    // '.' or '_'. That set keeps keys like "offset.x" and "max-live" and values like "alpha-test"
    // as single words.
    std::string_view Word() {
        SkipSpace();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) != 0 ||
                                       text_[pos_] == '-' || text_[pos_] == '.' || text_[pos_] == '_')) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }
    bool AcceptPrefix(std::string_view prefix) {
        SkipSpace();
        if (text_.substr(pos_, prefix.size()) == prefix) {
            pos_ += prefix.size();
            return true;
        }
        return false;
    }
    // The rest of the line without surrounding blanks.
    std::string_view Rest() {
        SkipSpace();
        std::size_t end = text_.size();
        while (end > pos_ && std::isspace(static_cast<unsigned char>(text_[end - 1])) != 0) {
            --end;
        }
        const std::string_view rest = text_.substr(pos_, end - pos_);
        // Consuming the whole line makes a name: Guid last on its line, so the trailing-text check
        // never fires after it.
        pos_ = text_.size();
        return rest;
    }
    // A finite number. "inf" and "nan" read as numbers too, but the game computes with every
    // property: they are refused, and NonFinite() then holds their text.
    std::optional<float> Number() {
        SkipSpace();
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        if (begin < end && *begin == '+') {
            ++begin; // from_chars takes no leading plus
        }
        float value = 0.0f;
        // A failed parse leaves pos_ untouched, so ParseTerm can fall back to reading a word such
        // as "linear".
        const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
        if (ec != std::errc()) {
            return std::nullopt;
        }
        if (!std::isfinite(value)) {
            // pos_ is not advanced here, and the recorded text keeps a leading '+': "+inf" is
            // reported as '+inf'.
            nonFinite_ = text_.substr(pos_, static_cast<std::size_t>(ptr - (text_.data() + pos_)));
            return std::nullopt;
        }
        pos_ = static_cast<std::size_t>(ptr - text_.data());
        return value;
    }
    std::string_view NonFinite() const { return nonFinite_; }
    // Base 10; a leading '-' parses, and callers check the range. "40.5" reads as 40 and leaves
    // ".5" to fail the trailing-text check.
    std::optional<long long> Integer() {
        SkipSpace();
        const char* begin = text_.data() + pos_;
        long long value = 0;
        const auto [ptr, ec] = std::from_chars(begin, text_.data() + text_.size(), value);
        if (ec != std::errc()) {
            return std::nullopt;
        }
        pos_ = static_cast<std::size_t>(ptr - text_.data());
        return value;
    }
    // Unsigned parsing takes no sign, so a '-' separator between Guid words stops the number. More
    // than 8 digits is refused even when the value fits: "000000001" fails.
    std::optional<std::uint32_t> Hex() {
        SkipSpace();
        const char* begin = text_.data() + pos_;
        std::uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(begin, text_.data() + text_.size(), value, 16);
        if (ec != std::errc() || ptr - begin > 8) {
            return std::nullopt;
        }
        pos_ = static_cast<std::size_t>(ptr - text_.data());
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::string_view nonFinite_;
};

// One named term: the kind code stored in the ParticleParam and how many numbers it needs inside
// its parentheses.
struct TermKind {
    const char* name;
    std::int32_t kind;
    int arguments;
};

// A plain constant is written by ParseTerm with kind 1, the same kind as linear, and a second
// number of 0: "5" and "linear(5, 0)" compile to the same bytes.
constexpr TermKind kTerms[] = {
    {"linear", 1, 2}, {"clock2", 2, 2}, {"min", 3, 3},  {"max", 4, 3},
    {"random", 5, 2}, {"power", 6, 2},  {"sine", 7, 3},
};

// True, with the error set, only when the last Number failed on inf or nan; otherwise error is
// left for the caller's own message.
bool NotFinite(const LineReader& in, std::string& error) {
    if (in.NonFinite().empty()) {
        return false;
    }
    error = "'" + std::string(in.NonFinite()) + "' is not a finite number";
    return true;
}

bool ParseTerm(LineReader& in, ParticleParam& out, std::string& error) {
    // This all-zero value is what "zero" returns, and it is what a failed term leaves behind.
    out = ParticleParam{0, 0.0f, 0.0f, 0.0f};
    if (std::optional<float> constant = in.Number()) {
        out = {1, *constant, 0.0f, 0.0f};
        return true;
    }
    if (NotFinite(in, error)) {
        return false;
    }
    const std::string_view word = in.Word();
    if (word == "zero") {
        return true;
    }
    for (const TermKind& term : kTerms) {
        if (word != term.name) {
            continue;
        }
        // Terms with two numbers leave 0 in the third slot: "linear(2, 3)" gives {1, 2, 3, 0}.
        float args[3] = {0.0f, 0.0f, 0.0f};
        if (!in.Accept('(')) {
            error = "expected '(' after " + std::string(word);
            return false;
        }
        // Commas are required between numbers. "min(1, 2)" fails at the missing comma with "min
        // takes 3 numbers", while "linear(1, 2, 3)" fails at the ')' check.
        for (int i = 0; i < term.arguments; ++i) {
            if (i > 0 && !in.Accept(',')) {
                error = std::string(word) + " takes " + std::to_string(term.arguments) + " numbers";
                return false;
            }
            std::optional<float> value = in.Number();
            if (!value) {
                if (!NotFinite(in, error)) {
                    error = "expected a number in " + std::string(word);
                }
                return false;
            }
            args[i] = *value;
        }
        if (!in.Accept(')')) {
            error = "expected ')' after the numbers of " + std::string(word);
            return false;
        }
        out = {term.kind, args[0], args[1], args[2]};
        return true;
    }
    error = "unknown term '" + std::string(word) + "'";
    return false;
}

bool ParsePair(LineReader& in, ParticleParamPair& out, std::string& error) {
    out = ParticleParamPair{};
    if (!ParseTerm(in, out.first, error)) {
        return false;
    }
    // At most two terms are read. In "a + b + c" the remaining "+ c" fails the trailing-text
    // check, and so does "1 - 2", since only '+' joins terms.
    if (in.Accept('+')) {
        if (!ParseTerm(in, out.second, error)) {
            return false;
        }
    }
    return true;
}

// A Guid written as four hexadecimal words, or as name:ENTRY for the entry astpack names ENTRY.
bool ParseGuid(LineReader& in, core::Guid& out, std::string& error) {
    // The name takes the rest of the line, blanks included, so the name: form must be the last
    // thing on it.
    if (in.AcceptPrefix("name:")) {
        const std::string_view name = in.Rest();
        if (name.empty()) {
            error = "name: needs an entry name";
            return false;
        }
        out = tools::GuidFromName(std::string(name));
        return true;
    }
    // Blanks around each '-' are allowed, since Accept skips them. For example,
    // "0000abcd-00000000-00000000-00000001" gives w = {0xabcd, 0, 0, 1}.
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !in.Accept('-')) {
            error = "a Guid is four hexadecimal words joined by '-'";
            return false;
        }
        std::optional<std::uint32_t> word = in.Hex();
        if (!word) {
            error = "a Guid is four hexadecimal words joined by '-'";
            return false;
        }
        out.w[i] = *word;
    }
    return true;
}

ParticleParamPair Constant(float value) {
    return {{1, value, 0.0f, 0.0f}, {0, 0.0f, 0.0f, 0.0f}};
}

// desc{} starts every field not set here at zero, flags included, so a new emitter's low flag byte
// selects mode index 0.
ParticleEmitterDesc DefaultDesc() {
    ParticleEmitterDesc desc{};
    desc.lifetime = Constant(1.0f);
    desc.maxLive = Constant(100.0f);
    desc.size = Constant(1.0f);
    for (ParticleParamPair& channel : desc.colour) {
        channel = Constant(1.0f);
    }
    return desc;
}

// Maps each key that names a single ParticleParamPair member to that member; ParseProperty builds
// it once in a function-local static.
std::map<std::string_view, ParticleParamPair ParticleEmitterDesc::*> PairFields() {
    return {
        {"lifetime", &ParticleEmitterDesc::lifetime},
        {"rate", &ParticleEmitterDesc::rate},
        {"max-live", &ParticleEmitterDesc::maxLive},
        {"age", &ParticleEmitterDesc::initialAge},
        {"size", &ParticleEmitterDesc::size},
        {"acceleration", &ParticleEmitterDesc::acceleration},
        {"texture-index", &ParticleEmitterDesc::textureIndex},
    };
}

// Axis keys are a prefix plus exactly one letter from x to z: "speed.y" gives speed[1], while
// "speed.w" or "offset.xx" give nullptr and so an unknown property. Colour names index colour[] in
// the order alpha, red, green, blue.
ParticleParamPair* IndexedPair(ParticleEmitterDesc& desc, std::string_view key) {
    const struct {
        const char* prefix;
        ParticleParamPair* pairs;
    } groups[] = {{"offset.", desc.spawnOffset}, {"speed.", desc.speed}, {"drift.", desc.drift}};
    for (const auto& group : groups) {
        const std::string_view prefix = group.prefix;
        if (key.size() == prefix.size() + 1 && key.substr(0, prefix.size()) == prefix) {
            const char axis = key.back();
            if (axis >= 'x' && axis <= 'z') {
                return &group.pairs[axis - 'x'];
            }
        }
    }
    const char* channels[] = {"alpha", "red", "green", "blue"};
    for (int i = 0; i < 4; ++i) {
        if (key == channels[i]) {
            return &desc.colour[i];
        }
    }
    return nullptr;
}

bool ParseProperty(std::string_view key, LineReader& in, ParticleEmitterDesc& desc, std::string& error) {
    // Pair properties reset their target before parsing, so a property given twice keeps its last
    // value.
    static const auto pairs = PairFields();
    if (auto it = pairs.find(key); it != pairs.end()) {
        return ParsePair(in, desc.*(it->second), error);
    }
    if (ParticleParamPair* pair = IndexedPair(desc, key)) {
        return ParsePair(in, *pair, error);
    }
    if (key == "mode") {
        const std::string_view mode = in.Word();
        const char* modes[] = {"alpha-test", "additive", "blend"};
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (mode == modes[i]) {
                // Only the low byte is replaced, so switch bits set on earlier lines survive. For
                // example, "mode blend" after "marked" leaves flags 0x402.
                desc.flags = (desc.flags & ~0xFFu) | i;
                return true;
            }
        }
        error = "mode is alpha-test, additive or blend";
        return false;
    }
    const struct {
        const char* name;
        std::uint32_t bit;
    } switches[] = {{"screen-constant", 0x100}, {"drift-offset", 0x200}, {"marked", 0x400}};
    // Switches take no value and only ever set their bit; "marked on" is refused by the
    // trailing-text check.
    for (const auto& flag : switches) {
        if (key == flag.name) {
            desc.flags |= flag.bit;
            return true;
        }
    }
    if (key == "gravity") {
        const std::string_view value = in.Word();
        if (value != "on" && value != "off") {
            error = "gravity is on or off";
            return false;
        }
        desc.gravity = value == "on" ? 1 : 0;
        return true;
    }
    if (key == "limit") {
        std::optional<long long> limit = in.Integer();
        // The bound keeps the value within int32_t for the cast below.
        if (!limit || *limit < 0 || *limit > 0x7FFFFFFF) {
            error = "limit is a whole number from 0";
            return false;
        }
        desc.totalLimit = static_cast<std::int32_t>(*limit);
        return true;
    }
    if (key == "texture" || key == "texture2") {
        std::optional<long long> slot = in.Integer();
        // Slots index lists of 16 Guids, and a slot written twice keeps the later Guid.
        if (!slot || *slot < 0 || *slot > 15) {
            error = "texture slots are 0 to 15";
            return false;
        }
        core::Guid* list = key == "texture" ? desc.textures1 : desc.textures2;
        return ParseGuid(in, list[*slot], error);
    }
    error = "unknown property '" + std::string(key) + "'";
    return false;
}

} // namespace

bool CompilePartText(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    std::vector<ParticleEmitterDesc> descs;
    bool open = false;
    int lineNumber = 0;
    std::size_t start = 0;
    // Using <= gives text ending in '\n' one more, empty line. That line is counted but skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A '#' at the start of a line or after a blank starts a comment; entry names end in '#'.
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = line.substr(0, i);
                break;
            }
        }
        LineReader in(line);
        if (in.AtEnd()) {
            continue;
        }
        const std::string_view key = in.Word();
        std::string message;
        if (key == "emitter") {
            if (open) {
                message = "'emitter' inside an emitter (missing 'end')";
            } else {
                descs.push_back(DefaultDesc());
                open = true;
            }
        } else if (key == "end") {
            if (!open) {
                message = "'end' without 'emitter'";
            }
            open = false;
        } else if (!open) {
            message = "'" + std::string(key) + "' outside an emitter";
        } else if (!ParseProperty(key, in, descs.back(), message)) {
            // message set
        } else if (!in.AtEnd()) {
            message = "unexpected text after " + std::string(key);
        }
        if (!message.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        }
    }
    if (open) {
        // lineNumber is now the count of lines read, so the message points at the end of the text.
        error = "line " + std::to_string(lineNumber) + ": the last emitter has no 'end'";
        return false;
    }
    if (descs.empty()) {
        error = "no emitter";
        return false;
    }

    const std::int32_t count = static_cast<std::int32_t>(descs.size());
    const std::int32_t distance = 8; // the descriptions follow the header directly
    // assign zero-fills the buffer, so header bytes beyond the three words written below stay 0.
    // For example, two emitters take kPartHeaderSize + 2 * sizeof(ParticleEmitterDesc) bytes.
    out.assign(renderengine::render::kPartHeaderSize + descs.size() * sizeof(ParticleEmitterDesc), 0);
    std::memcpy(out.data(), &kFormatVersion, 4);
    std::memcpy(out.data() + 4, &count, 4);
    std::memcpy(out.data() + 8, &distance, 4);
    // The records are copied byte for byte as the structs lie in this tool's memory, and the
    // header words are likewise in host byte order.
    std::memcpy(out.data() + renderengine::render::kPartHeaderSize, descs.data(),
                descs.size() * sizeof(ParticleEmitterDesc));
    return true;
}

} // namespace tools::partc
