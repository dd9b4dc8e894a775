/*
 * Validates entries as they are added and serializes them into archive bytes. Build writes the
 * header, then a directory of zero placeholders and the metadata sizes. It then writes the version
 * 3 names table and the metadata blob, and finally each entry's data, patching the directory once
 * each entry's offsets are known. ByteSink writes every integer little-endian. Entry data, variant
 * blobs and variant tables go through PutPacked, which puts a CRC-32 word just before the offset
 * it returns. WriteFile stores the result of Build.
 */
#include "tools/lib/ast_writer.h"

#include "core/asset.h"
#include "core/asset_format.h"
#include "core/crc32.h"

#include <cstdio>
#include <cstring>

namespace tools {

namespace {

// Compares ASCII letters without case, so "menu" is a prefix of "MENU.xml#". Equal names also
// count as prefixes, and all other bytes compare exactly.
bool PrefixNoCase(const std::string& shorter, const std::string& longer) {
    if (shorter.size() > longer.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shorter.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(shorter[i]) != fold(longer[i])) {
            return false;
        }
    }
    return true;
}

// Appends little-endian words to a byte buffer. PatchU32 overwrites a word already written, which
// is how placeholders receive their final values.
class ByteSink {
public:
    std::size_t Size() const { return bytes_.size(); }
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    void Bytes(const std::vector<std::uint8_t>& v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    // at + 4 must not exceed Size().
    void PatchU32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
    // Moves the buffer out, so it is called last.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Writes the CRC word and the packed bytes; returns the offset of the bytes.
std::uint32_t PutPacked(ByteSink& sink, const std::vector<std::uint8_t>& packed) {
    // The CRC covers the blob exactly as stored, including any scrambling, and sits in the four
    // bytes just before the returned offset.
    sink.U32(core::Crc32Buffer(packed.data(), packed.size()));
    const auto offset = static_cast<std::uint32_t>(sink.Size());
    sink.Bytes(packed);
    return offset;
}

std::vector<std::uint8_t> MetaTable(const std::vector<AstMetaItem>& items) {
    ByteSink table;
    table.U32(static_cast<std::uint32_t>(items.size()));
    // Data offsets are relative to the table start and begin after the count and the records. With
    // 12-byte records, items of 3 and 5 bytes land at 28 and 31.
    std::uint32_t offset = static_cast<std::uint32_t>(4 + items.size() * sizeof(core::AstMetaRecord));
    for (const AstMetaItem& item : items) {
        table.U32(item.id);
        table.U32(offset);
        table.U32(static_cast<std::uint32_t>(item.data.size()));
        offset += static_cast<std::uint32_t>(item.data.size());
    }
    // The item bytes follow all the records, in record order.
    for (const AstMetaItem& item : items) {
        table.Bytes(item.data);
    }
    return table.Take();
}

} // namespace

// Each word is the CRC-32 of the name prefixed with "0:" to "3:", so the four words differ for one
// name. The result depends only on the name, so the page Guids fontconv computes equal those the
// manifest reader derives from the same names.
core::Guid GuidFromName(const std::string& name) {
    core::Guid guid;
    for (int i = 0; i < 4; ++i) {
        const std::string salted = std::string(1, static_cast<char>('0' + i)) + ":" + name;
        guid.w[i] = core::Crc32Buffer(salted.data(), salted.size());
    }
    // Add refuses a null Guid, so an all-zero result is bumped to a non-null one.
    if (guid.IsNull()) {
        guid.w[0] = 1;
    }
    return guid;
}

bool AstWriter::Add(AstEntrySource entry, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
    if (entry.guid.IsNull()) {
        return fail("entry '" + entry.name + "' has a null guid");
    }
    if (entry.variants.empty() && entry.data.empty()) {
        // The directory's unpacked size 0 marks a variant table, so a plain entry needs a byte.
        return fail("entry '" + entry.name +
                    "' has no bytes (an empty plain entry would read as a variant table)");
    }
    // Names are stored only in the names table, which exists from version 0x10300 on.
    if (!entry.name.empty() && options_.version < core::kAstVersion3) {
        return fail("names need archive version 0x10300 ('" + entry.name + "')");
    }
    for (std::size_t i = 0; i < entry.variants.size(); ++i) {
        for (std::size_t j = i + 1; j < entry.variants.size(); ++j) {
            if (entry.variants[i].id == entry.variants[j].id) {
                return fail("entry '" + entry.name + "' repeats variant " +
                            std::to_string(entry.variants[i].id));
            }
        }
    }
    // Every new entry is compared with all earlier ones, so the cost grows with the square of the
    // entry count.
    for (const AstEntrySource& other : entries_) {
        if (other.guid == entry.guid) {
            return fail("entry '" + entry.name + "' repeats the guid of '" + other.name + "'");
        }
        // Unnamed entries never clash, and a name equal to another is refused as a prefix of it.
        if (!entry.name.empty() && !other.name.empty() &&
            (PrefixNoCase(entry.name, other.name) || PrefixNoCase(other.name, entry.name))) {
            return fail("name '" + entry.name + "' and name '" + other.name +
                        "' clash: one is a prefix of the other (ignoring case)");
        }
    }
    entries_.push_back(std::move(entry));
    return true;
}

std::vector<std::uint8_t> AstWriter::Build() const {
    const std::uint32_t version = options_.version;
    ByteSink out;
    // Header: magic, version, a zero word from version 2 on, order, another zero word from version
    // 2 on, then the entry count.
    out.Bytes(core::kAstMagic, sizeof(core::kAstMagic));
    out.U32(version);
    if (version >= core::kAstVersion2) {
        out.U32(0);
    }
    out.U32(options_.order);
    if (version >= core::kAstVersion2) {
        out.U32(0);
    }
    out.U32(static_cast<std::uint32_t>(entries_.size()));

    // The unpacked metadata block: the tables of all entries one after the other.
    std::vector<std::uint8_t> meta;
    // Each entry's offset into the unpacked metadata block, or kAstNoMeta when it has no items.
    std::vector<std::uint32_t> metaOffsets;
    for (const AstEntrySource& e : entries_) {
        if (e.meta.empty()) {
            metaOffsets.push_back(core::kAstNoMeta);
            continue;
        }
        metaOffsets.push_back(static_cast<std::uint32_t>(meta.size()));
        const std::vector<std::uint8_t> table = MetaTable(e.meta);
        meta.insert(meta.end(), table.begin(), table.end());
    }
    // The block is packed once as a whole; with no metadata at all it is a header-only blob.
    const std::vector<std::uint8_t> metaBlob = PackBlob(meta.data(), meta.size(), options_.packing);

    // Nine zero words per entry are reserved here and filled in after that entry's data has been
    // placed.
    const std::size_t directoryAt = out.Size();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        for (int k = 0; k < 9; ++k) {
            out.U32(0);
        }
    }
    out.U32(static_cast<std::uint32_t>(metaBlob.size()));
    out.U32(static_cast<std::uint32_t>(meta.size()));
    std::size_t metaOffsetAt = 0;
    // From version 1 on, the metadata blob follows the names table, so its offset word is patched
    // once the blob is written; version 0 stores the blob right here.
    if (version >= core::kAstVersion1) {
        metaOffsetAt = out.Size();
        out.U32(0);
    } else {
        out.Bytes(metaBlob);
    }
    if (version >= core::kAstVersion3) {
        ByteSink names;
        std::uint32_t count = 0;
        for (const AstEntrySource& e : entries_) {
            if (!e.name.empty()) {
                // Each record is the raw Guid followed by the name and its terminating NUL.
                names.Bytes(&e.guid, sizeof(core::Guid));
                names.Bytes(e.name.c_str(), e.name.size() + 1);
                ++count;
            }
        }
        std::vector<std::uint8_t> table = names.Take();
        // Scrambling comes before packing, so the packed bytes hold the scrambled table.
        core::AstScramble(table.data(), table.size(), core::kAstNameScramble);
        const std::vector<std::uint8_t> blob = PackBlob(table.data(), table.size(), options_.packing);
        out.U32(count);
        out.U32(static_cast<std::uint32_t>(blob.size()));
        out.U32(static_cast<std::uint32_t>(table.size()));
        out.Bytes(blob);
    }
    if (version >= core::kAstVersion1) {
        out.PatchU32(metaOffsetAt, static_cast<std::uint32_t>(out.Size()));
        out.Bytes(metaBlob);
    }

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const AstEntrySource& e = entries_[i];
        core::AstDirEntry dir{};
        dir.guid = e.guid;
        dir.type = e.type;
        dir.metaOffset = metaOffsets[i];
        if (e.variants.empty()) {
            std::vector<std::uint8_t> blob = PackBlob(e.data.data(), e.data.size(), options_.packing);
            // Only DATA entries are scrambled, and only after packing, so PutPacked's CRC covers
            // the scrambled blob.
            if (e.type == core::kAssetData) {
                core::AstScramble(blob.data(), blob.size(), core::kAstDataScramble);
            }
            dir.packedSize = static_cast<std::uint32_t>(blob.size());
            // This is never 0 here, because Add refuses a plain entry without bytes; 0 is reserved
            // for variant tables.
            dir.unpackedSize = static_cast<std::uint32_t>(e.data.size());
            dir.dataOffset = PutPacked(out, blob);
        } else {
            // The variant table first (its offsets patched once the variants are written).
            ByteSink table;
            table.U32(static_cast<std::uint32_t>(e.variants.size()));
            // Each record holds the id, the offset, the packed size and the unpacked size; the
            // offset and packed size start at zero.
            for (const AstVariantSource& v : e.variants) {
                table.U32(v.id);
                table.U32(0);
                table.U32(0);
                table.U32(static_cast<std::uint32_t>(v.data.size()));
            }
            std::vector<std::uint8_t> tableBytes = table.Take();
            std::vector<std::uint8_t> placed;
            for (std::size_t k = 0; k < e.variants.size(); ++k) {
                const AstVariantSource& v = e.variants[k];
                const std::vector<std::uint8_t> blob =
                    PackBlob(v.data.data(), v.data.size(), options_.packing);
                // The variant blobs are written before their table, each with its own CRC word, at
                // absolute archive offsets.
                const std::uint32_t at = PutPacked(out, blob);
                // Record k starts after the count word; its bytes 4 to 7 take the offset and bytes
                // 8 to 11 the packed size, little-endian like ByteSink.
                const std::size_t rec = 4 + k * sizeof(core::AstVariantRecord);
                for (int b = 0; b < 4; ++b) {
                    tableBytes[rec + 4 + b] = static_cast<std::uint8_t>(at >> (8 * b));
                    tableBytes[rec + 8 + b] = static_cast<std::uint8_t>(blob.size() >> (8 * b));
                }
            }
            // The table is stored as it is, without PackBlob, so its packed size is its length. An
            // unpacked size of 0 marks it as a variant table.
            dir.packedSize = static_cast<std::uint32_t>(tableBytes.size());
            dir.unpackedSize = 0;
            dir.dataOffset = PutPacked(out, tableBytes);
        }
        // Per-entry layout: the Guid words at 0 to 15, then type at 16, data offset at 20, packed
        // size at 24, unpacked size at 28 and metadata offset at 32.
        const std::size_t at = directoryAt + i * sizeof(core::AstDirEntry);
        out.PatchU32(at + 16, dir.type);
        out.PatchU32(at + 20, dir.dataOffset);
        out.PatchU32(at + 24, dir.packedSize);
        out.PatchU32(at + 28, dir.unpackedSize);
        out.PatchU32(at + 32, dir.metaOffset);
        for (int w = 0; w < 4; ++w) {
            out.PatchU32(at + 4 * w, dir.guid.w[w]);
        }
    }
    return out.Take();
}

bool AstWriter::WriteFile(const std::string& path, std::string* error) const {
    const std::vector<std::uint8_t> bytes = Build();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        if (error != nullptr) {
            *error = "cannot write '" + path + "'";
        }
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close is checked as well as the write because buffered bytes are flushed on close.
    // Either failure gives the same message.
    const bool closed = std::fclose(f) == 0;
    if ((!ok || !closed) && error != nullptr) {
        *error = "short write to '" + path + "'";
    }
    return ok && closed;
}

} // namespace tools
