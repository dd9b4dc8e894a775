#pragma once
// The astpack manifest: a text file, one entry a line.
//
//   # comment; blank lines are ignored
//   version 0x10300          optional (0x10000, 0x10100, 0x10200, 0x10300), default 0x10300
//   order 2                  optional archive order, default 0
//   pack auto                optional: auto (LZ where smaller), stored or lz
//   include more.manifest    another manifest's entries (path relative to this file)
//   SOURCE NAME TYPE [guid=W0-W1-W2-W3] [meta=ID:FILE ...] [variant=ID:FILE ...]
//
// SOURCE is a file relative to the manifest ("-" for a variant entry), NAME the entry's name
// ("-" for none; then guid= is needed), TYPE one to four characters (TEX, DATA, SAMP ...).
// A named entry's guid is GuidFromName(NAME) unless guid= gives one. meta= adds a metadata item
// whose ID is a four-character code or a 0x number; variant= adds a variant whose id is a
// decimal or 0x number. A token holding spaces is written in double quotes.

#include "tools/lib/ast_writer.h"

#include <string>

namespace tools {

// Reads the manifest into the writer (options first, then the entries in line order).
// On failure `error` holds "file:line: reason".
bool LoadManifest(const std::string& path, AstWriter* writer, std::string* error);

// Parses a manifest held in memory; `baseDir` resolves relative paths.
bool ParseManifest(const std::string& text, const std::string& baseDir, const std::string& label,
                   AstWriter* writer, std::string* error);

// A four-character code from its text ("TEX" -> 0x544558), or 0 when the text is 0 or over 4.
std::uint32_t FourCCFromText(const std::string& text);

} // namespace tools
