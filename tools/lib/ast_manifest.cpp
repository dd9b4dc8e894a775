/*
 * Reads the astpack manifest text into an AstWriter, one line at a time. Each line is tokenized
 * and then handled as a setting, an include or an entry. An include parses another file, using
 * that file's directory as its base and depth + 1. A setting rebuilds the writer with new options,
 * so it is accepted only while the writer holds no entries. An entry line gathers its guid, meta
 * and variant options and its source bytes, then hands the entry to AstWriter::Add. Every failure
 * is reported through where_ as "label:line: reason".
 */
#include "tools/lib/ast_manifest.h"

#include "core/asset_format.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace tools {

namespace {

// Reads in binary mode, so CRLF bytes stay as they are. It fails only when the file cannot be
// opened or a read error occurs; an empty file succeeds with no bytes.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Paths resolve against the manifest's directory: JoinPath("assets", "tex/a.tex") gives
// "assets/tex/a.tex". An absolute or empty path, or an empty directory, leaves the path unchanged.
std::string JoinPath(const std::string& dir, const std::string& path) {
    if (path.empty() || path[0] == '/' || dir.empty()) {
        return path;
    }
    return dir + "/" + path;
}

// A bare file name such as "a.manifest" has no directory and gives "", so paths in that manifest
// are used exactly as written.
std::string DirOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Splits at spaces and tabs; "..." keeps spaces; '#' outside quotes starts a comment.
bool Tokenize(const std::string& line, std::vector<std::string>* tokens) {
    std::string token;
    bool inToken = false;
    bool quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                token.push_back(c);
            }
            continue;
        }
        // A quote also opens in the middle of a token and marks the token as started. So a"b c"d
        // becomes the single token ab cd, and "" yields an empty token.
        if (c == '"') {
            quoted = true;
            inToken = true;
        } else if (c == '#' && !inToken) {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inToken) {
                tokens->push_back(token);
                token.clear();
                inToken = false;
            }
        } else {
            token.push_back(c);
            inToken = true;
        }
    }
    if (inToken) {
        tokens->push_back(token);
    }
    // A quote still open at the end of the line fails the whole line.
    return !quoted;
}

bool ParseNumber(const std::string& text, std::uint32_t* value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: "16", "0x10" and "020" all
    // give 16.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // Trailing characters such as "12a" are refused, and so is any value that does not fit in 32
    // bits.
    if (*end != 0 || v > 0xFFFFFFFFull) {
        return false;
    }
    *value = static_cast<std::uint32_t>(v);
    return true;
}

// Each '-'-separated part is read as hexadecimal by prefixing "0x". Exactly four parts are needed:
// "1-a-0-ff" gives {1, 10, 0, 255}, while three or five parts fail.
bool ParseGuid(const std::string& text, core::Guid* guid) {
    std::stringstream in(text);
    std::string part;
    int i = 0;
    while (std::getline(in, part, '-')) {
        std::uint32_t v = 0;
        if (i >= 4 || !ParseNumber("0x" + part, &v)) {
            return false;
        }
        guid->w[i++] = v;
    }
    return i == 4;
}

// "ID:FILE" of meta= and variant=.
bool SplitIdFile(const std::string& text, std::string* id, std::string* file) {
    // Splits at the first colon, so "MIP:dir/a:b.bin" gives the id MIP and the file "dir/a:b.bin".
    // An empty id or an empty file fails.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return false;
    }
    *id = text.substr(0, colon);
    *file = text.substr(colon + 1);
    return true;
}

// One reader serves a manifest and all of its includes. It writes into the borrowed writer and
// reports through the borrowed error string.
class ManifestReader {
public:
    ManifestReader(AstWriter* writer, std::string* error) : writer_(writer), error_(error) {}

    bool Parse(const std::string& text, const std::string& baseDir, const std::string& label, int depth) {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            // This is set before any check on the line. When a nested include fails, where_ is
            // left naming the innermost file and line.
            where_ = label + ":" + std::to_string(number) + ": ";
            std::vector<std::string> tokens;
            if (!Tokenize(line, &tokens)) {
                return Fail("unterminated quote");
            }
            // Blank lines and comment-only lines give no tokens.
            if (tokens.empty()) {
                continue;
            }
            if (!Line(tokens, baseDir, depth)) {
                return false;
            }
        }
        return true;
    }

private:
    bool Fail(const std::string& reason) {
        if (error_ != nullptr) {
            *error_ = where_ + reason;
        }
        return false;
    }

    bool Line(const std::vector<std::string>& t, const std::string& baseDir, int depth) {
        // Any other first token is taken as an entry's SOURCE.
        if (t[0] == "version" || t[0] == "order" || t[0] == "pack") {
            return Setting(t);
        }
        if (t[0] == "include") {
            return Include(t, baseDir, depth);
        }
        return Entry(t, baseDir);
    }

    bool Setting(const std::vector<std::string>& t) {
        if (t.size() != 2) {
            return Fail("'" + t[0] + "' takes one value");
        }
        // The writer is replaced below, which would drop any entries already added. Settings from
        // an included manifest are still accepted as long as no entry precedes them.
        if (!writer_->Entries().empty()) {
            return Fail("'" + t[0] + "' must come before the first entry");
        }
        // Starting from the current options keeps earlier settings: "version" followed by "pack
        // lz" keeps both.
        AstWriteOptions options = writer_->Options();
        if (t[0] == "pack") {
            if (t[1] == "auto") {
                options.packing = AstPacking::Auto;
            } else if (t[1] == "stored") {
                options.packing = AstPacking::Stored;
            } else if (t[1] == "lz") {
                options.packing = AstPacking::Lz;
            } else {
                return Fail("pack is auto, stored or lz");
            }
        } else {
            std::uint32_t value = 0;
            if (!ParseNumber(t[1], &value)) {
                return Fail("'" + t[1] + "' is not a number");
            }
            if (t[0] == "version" && !core::AstKnownVersion(value)) {
                return Fail("unknown archive version '" + t[1] + "'");
            }
            (t[0] == "version" ? options.version : options.order) = value;
        }
        *writer_ = AstWriter(options);
        return true;
    }

    bool Include(const std::vector<std::string>& t, const std::string& baseDir, int depth) {
        if (t.size() != 2) {
            return Fail("include takes one file");
        }
        // Bounds the recursion, so a manifest that includes itself fails after 16 levels instead
        // of recursing without end.
        if (depth >= 16) {
            return Fail("includes nest too deep");
        }
        const std::string path = JoinPath(baseDir, t[1]);
        std::vector<std::uint8_t> bytes;
        if (!ReadWholeFile(path, &bytes)) {
            return Fail("cannot read '" + path + "'");
        }
        // The included text resolves paths from its own directory and labels its errors with its
        // own path.
        return Parse(std::string(bytes.begin(), bytes.end()), DirOf(path), path, depth + 1);
    }

    bool Entry(const std::vector<std::string>& t, const std::string& baseDir) {
        if (t.size() < 3) {
            return Fail("an entry line is: SOURCE NAME TYPE [options]");
        }
        AstEntrySource entry;
        // Yields 0 for an empty type or one longer than four characters; "TEX" gives 0x544558.
        entry.type = FourCCFromText(t[2]);
        if (entry.type == 0) {
            return Fail("type '" + t[2] + "' is not one to four characters");
        }
        // A name of "-" leaves the guid null, so Add accepts such an entry only when guid= sets
        // one.
        if (t[1] != "-") {
            entry.name = t[1];
            entry.guid = GuidFromName(entry.name);
        }
        // Options are applied after the name-derived guid, so guid= overrides it. Meta and variant
        // files are read as their options are met.
        for (std::size_t i = 3; i < t.size(); ++i) {
            if (!Option(t[i], baseDir, &entry)) {
                return false;
            }
        }
        if (t[0] != "-") {
            if (!entry.variants.empty()) {
                return Fail("a variant entry has '-' as its source");
            }
            const std::string path = JoinPath(baseDir, t[0]);
            if (!ReadWholeFile(path, &entry.data)) {
                return Fail("cannot read '" + path + "'");
            }
        } else if (entry.variants.empty()) {
            return Fail("source '-' needs variant= options");
        }
        std::string reason;
        // Add's refusal, such as a repeated guid or a name clash, is reported at this line's
        // location.
        if (!writer_->Add(std::move(entry), &reason)) {
            return Fail(reason);
        }
        return true;
    }

    bool Option(const std::string& option, const std::string& baseDir, AstEntrySource* entry) {
        const std::size_t eq = option.find('=');
        // Without '=', the whole text is the key and the value is empty, and an empty value fails
        // every key below.
        const std::string key = eq == std::string::npos ? option : option.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : option.substr(eq + 1);
        if (key == "guid") {
            if (!ParseGuid(value, &entry->guid) || entry->guid.IsNull()) {
                return Fail("guid '" + value + "' is not four non-null hexadecimal words W0-W1-W2-W3");
            }
            return true;
        }
        std::string id;
        std::string file;
        // meta= and variant= share the ID:FILE form; any other key is unknown.
        if ((key != "meta" && key != "variant") || !SplitIdFile(value, &id, &file)) {
            return Fail("unknown option '" + option + "'");
        }
        std::vector<std::uint8_t> bytes;
        const std::string path = JoinPath(baseDir, file);
        if (!ReadWholeFile(path, &bytes)) {
            return Fail("cannot read '" + path + "'");
        }
        std::uint32_t number = 0;
        if (key == "variant") {
            if (!ParseNumber(id, &number)) {
                return Fail("variant id '" + id + "' is not a number");
            }
            entry->variants.push_back({number, std::move(bytes)});
            return true;
        }
        // An id starting with 0x is parsed as a number; any other id is packed as a character
        // code. So "MIP" gives 0x4D4950, and "16" gives 0x3136, not 16.
        if (id.rfind("0x", 0) == 0 ? !ParseNumber(id, &number) : (number = FourCCFromText(id)) == 0) {
            return Fail("metadata id '" + id + "' is neither a four-character code nor a 0x number");
        }
        entry->meta.push_back({number, std::move(bytes)});
        return true;
    }

    // Setting replaces the object this points to, which is why it refuses once entries exist.
    AstWriter* writer_;
    std::string* error_;
    // The "label:line: " prefix for the line being parsed.
    std::string where_;
};

} // namespace

// The first character lands in the highest used byte: "AB" gives 0x4142 and "TEX" gives 0x544558.
std::uint32_t FourCCFromText(const std::string& text) {
    if (text.empty() || text.size() > 4) {
        return 0;
    }
    std::uint32_t value = 0;
    for (char c : text) {
        value = (value << 8) | static_cast<std::uint8_t>(c);
    }
    return value;
}

// Starts at depth 0; the include limit counts from here.
bool ParseManifest(const std::string& text, const std::string& baseDir, const std::string& label,
                   AstWriter* writer, std::string* error) {
    ManifestReader reader(writer, error);
    return reader.Parse(text, baseDir, label, 0);
}

bool LoadManifest(const std::string& path, AstWriter* writer, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        if (error != nullptr) {
            *error = "cannot read manifest '" + path + "'";
        }
        return false;
    }
    // The manifest's own directory is the base for its relative paths, and its path labels its
    // error locations.
    return ParseManifest(std::string(bytes.begin(), bytes.end()), DirOf(path), path, writer, error);
}

} // namespace tools
