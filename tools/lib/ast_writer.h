#pragma once
// AstWriter: builds "*.ast" archives in any of the four versions. Used by astpack, by the
// tests (which make their fixtures with it) and by any converter that writes archives itself.
//
//     tools::AstWriter writer;                      // version 0x10300, order 0, LZ where smaller
//     tools::AstEntrySource e;
//     e.name = "menu.xml#"; e.guid = tools::GuidFromName(e.name); e.type = core::FourCC("DATA");
//     e.data = bytes;
//     std::string error;
//     if (!writer.Add(std::move(e), &error) || !writer.WriteFile("out.ast", &error)) { ... }

#include "core/guid.h"
#include "tools/lib/lz_pack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct AstMetaItem {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
};

struct AstVariantSource {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> data;
};

struct AstEntrySource {
    core::Guid guid;
    std::uint32_t type = 0;
    std::string name;                       // empty: no name
    std::vector<std::uint8_t> data;         // a plain entry's bytes
    std::vector<AstVariantSource> variants; // not empty: a variant entry (data unused)
    std::vector<AstMetaItem> meta;
};

struct AstWriteOptions {
    std::uint32_t version = 0x10300;
    std::uint32_t order = 0;
    AstPacking packing = AstPacking::Auto;
};

// The Guid of a named entry: CRC-32 hashes of the name, never null.
core::Guid GuidFromName(const std::string& name);

class AstWriter {
public:
    AstWriter() = default;
    explicit AstWriter(const AstWriteOptions& options) : options_(options) {}

    // Refuses a null or repeated Guid, a plain entry without bytes (an unpacked size of 0 marks a
    // variant table), a name in an archive version without names, a variant entry with repeated
    // ids, and a name that is a case-insensitive prefix of another name (or has one as its
    // prefix): lookups by name match prefixes.
    bool Add(AstEntrySource entry, std::string* error);
    const std::vector<AstEntrySource>& Entries() const { return entries_; }
    const AstWriteOptions& Options() const { return options_; }

    std::vector<std::uint8_t> Build() const;
    bool WriteFile(const std::string& path, std::string* error) const;

private:
    AstWriteOptions options_;
    std::vector<AstEntrySource> entries_;
};

} // namespace tools
