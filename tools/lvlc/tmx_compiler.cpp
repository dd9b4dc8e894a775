/*
 * Compiles a Tiled map, with its external tilesets and an object types file read through libxml2,
 * into a LevelFile, and formats a level file's contents for display. Compiler::Run reads the map's
 * attributes, which size the per-cell ground, height and wall arrays. It then reads the tilesets
 * and sorts them by firstgid, and walks the layers, filling the cell arrays from CSV tile layers
 * and collecting object records. Emit then converts all of it to the game's layout: corner
 * heights, rows flipped so z runs up, wall objects, then the map's objects. Checks throw Failure
 * with file and line, and CompileTmx turns that into a false return and a message. The object
 * types file is read lazily, on the first object that is not the start point.
 */
#include "tools/lvlc/tmx_compiler.h"

#include "core/crc32.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tools::lvlc {

namespace {

// Masking with the complement keeps only the tile id, so a gid of 0x80000005 becomes 5.
constexpr std::uint32_t kGidFlags = 0xF0000000u; // Tiled's flip and rotation bits
// World units per map cell: positions are scaled by kWorldCell / tileWidth_, so 16-pixel tiles
// give a scale of 2.0.
constexpr int kWorldCell = 32;
// The record type Emit gives each generated wall object.
constexpr std::uint8_t kWallType = 23;
// Object records hold their position in 16 signed bits (the start point has 32).
constexpr long long kMaxRecordCoordinate = 32767;
// Tiled's global tile ids: 28 bits beside the flip and rotation bits.
constexpr long long kMaxTileId = 0x0FFFFFFF;

// Lets XmlDoc free the parsed tree when it leaves scope, including when a Failure is thrown while
// the tree is still in use.
struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// A failure with the file and line it belongs to.
struct Failure {
    // Already carries the file and line prefix; CompileTmx copies it unchanged into its error
    // output.
    std::string text;
};

// The line comes from the node; a null node or a line that is not positive gives "file: reason",
// otherwise "map.tmx:12: reason".
[[noreturn]] void Fail(const std::string& file, const xmlNode* node, const std::string& reason) {
    const long line = node != nullptr ? xmlGetLineNo(node) : -1;
    if (line > 0) {
        throw Failure{file + ":" + std::to_string(line) + ": " + reason};
    }
    throw Failure{file + ": " + reason};
}

// Only element nodes match, so the whitespace text and comment nodes between elements are skipped
// by every loop that uses this.
bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// nullopt tells a missing attribute from an empty one; libxml's copy is freed after it is turned
// into a std::string.
std::optional<std::string> Attr(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// The text of the node and its descendants; a null result from libxml yields an empty string.
std::string Text(const xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// from_chars takes no leading '+', so it is skipped here; the whole text must be consumed. "+7"
// gives 7, while "", "+", "7x" and values beyond long long give nothing.
std::optional<long long> ParseInt(std::string_view text) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    const auto [at, failed] = std::from_chars(begin, end, value);
    if (failed != std::errc() || at != end || begin == end) {
        return std::nullopt;
    }
    return value;
}

// strtod skips leading whitespace but the end must reach the text's end, so " 5" passes and "5 "
// fails; "1e999" (infinite) and "nan" are refused by the finiteness check.
std::optional<double> ParseNumber(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// A missing attribute gives the fallback unless it is required; a present attribute that is not a
// whole number fails even when optional.
long long IntAttr(const std::string& file, const xmlNode* node, const char* name, long long fallback,
                  bool required) {
    const std::optional<std::string> text = Attr(node, name);
    if (!text) {
        if (required) {
            Fail(file, node, std::string("attribute ") + name + " is missing");
        }
        return fallback;
    }
    const std::optional<long long> value = ParseInt(*text);
    if (!value) {
        Fail(file, node, std::string("attribute ") + name + " \"" + *text + "\" is not a whole number");
    }
    return *value;
}

// v rounded to the nearest whole number when it lies within one of -limit..limit; nothing
// otherwise (NaN included).
std::optional<long long> RoundWithin(double v, long long limit) {
    // The bound sits one above limit so llround cannot overflow and the caller's tighter check
    // decides the edge: with limit 320, 320.9 passes here as 321 and is refused there. Comparisons
    // with NaN are false, so NaN gives nothing.
    const double bound = static_cast<double>(limit) + 1.0;
    if (!(v >= -bound && v <= bound)) {
        return std::nullopt;
    }
    return std::llround(v);
}

// A missing attribute counts as 0.
double NumberAttr(const std::string& file, const xmlNode* node, const char* name) {
    const std::optional<std::string> text = Attr(node, name);
    if (!text) {
        return 0.0;
    }
    const std::optional<double> value = ParseNumber(*text);
    if (!value) {
        Fail(file, node, std::string("attribute ") + name + " \"" + *text + "\" is not a number");
    }
    return *value;
}

// Tiled never writes a DOCTYPE. A file that declares one (and with it a DTD or entities) is
// refused where the declaration starts, before the parser reads any of it: entity references
// would otherwise be expanded by every read of a text or an attribute, and a few kilobytes of
// references can stand for gigabytes of text.
struct ReadState {
    // Stays 0 unless RefuseDoctype saw a DOCTYPE; then it holds its line, at least 1.
    long doctypeLine = 0;
};

// Installed as the SAX internalSubset hook; context is the parser context, whose _private points
// at this read's ReadState. The line is forced to at least 1 so a zero line number still marks the
// refusal, and stopping the parser keeps the DTD from being read.
void RefuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    auto* state = static_cast<ReadState*>(parser->_private);
    state->doctypeLine = std::max(1, xmlSAX2GetLineNumber(context));
    xmlStopParser(parser);
}

// path is opened, shownName appears in messages (tilesets pass a normalized path). The
// regular-file check makes directories and missing files fail as "can't be read". A parser context
// of its own lets the DOCTYPE hook be installed before reading; NONET keeps libxml off the
// network, and NOERROR/NOWARNING keep its own messages off standard error.
XmlDoc ReadXml(const std::string& path, const std::string& shownName) {
    if (!std::filesystem::is_regular_file(path)) {
        throw Failure{shownName + ": can't be read"};
    }
    // Frees the parser context on every return and throw.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> parser(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!parser || parser->sax == nullptr) {
        throw Failure{shownName + ": can't be read"};
    }
    ReadState state;
    // Links the hook to this call's state, which lives on the stack for the whole read.
    parser->_private = &state;
    parser->sax->internalSubset = RefuseDoctype;
    XmlDoc doc(xmlCtxtReadFile(parser.get(), path.c_str(), nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Checked before the document itself: a stopped parse may leave a partial document or none,
    // and the DOCTYPE message takes precedence.
    if (state.doctypeLine > 0) {
        throw Failure{shownName + ":" + std::to_string(state.doctypeLine) +
                      ": a DOCTYPE (a DTD or entity declarations) is refused; Tiled never writes one"};
    }
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
        // The parser's last error supplies a line when it has a positive one.
        const xmlError* error = xmlCtxtGetLastError(parser.get());
        if (error != nullptr && error->line > 0) {
            throw Failure{shownName + ":" + std::to_string(error->line) + ": not well-formed XML"};
        }
        throw Failure{shownName + ": not well-formed XML"};
    }
    return doc;
}

// Integer custom properties of a `properties` child: name -> (value, line node).
using IntProperties = std::map<std::string, std::pair<long long, const xmlNode*>>;

// Maps and tilesets wrap their properties in a `properties` element; the object types file lists
// `property` elements directly under each type.
IntProperties ReadIntProperties(const std::string& file, const xmlNode* owner, const char* valueAttribute,
                                bool wrapped = true) {
    // With wrapped set, every `properties` child of owner is read; without it the loop runs once
    // with owner itself, reading its direct `property` children. Only the five known names are
    // kept, so other properties are ignored even when not numbers. A later property with the same
    // name replaces an earlier one, and the node is kept for error lines.
    IntProperties result;
    for (const xmlNode* child = wrapped ? owner->children : owner; child != nullptr;
         child = wrapped ? child->next : nullptr) {
        if (wrapped && !Named(child, "properties")) {
            continue;
        }
        for (const xmlNode* p = child->children; p != nullptr; p = p->next) {
            if (!Named(p, "property")) {
                continue;
            }
            const std::optional<std::string> name = Attr(p, "name");
            const std::optional<std::string> value = Attr(p, valueAttribute);
            if (!name || !value) {
                continue;
            }
            if (*name != "editorID" && *name != "variant" && *name != "shapeType" && *name != "height" &&
                *name != "wallStyle") {
                continue;
            }
            const std::optional<long long> number = ParseInt(*value);
            if (!number) {
                Fail(file, p, "property " + *name + " \"" + *value + "\" is not a whole number");
            }
            result[*name] = {*number, p};
        }
    }
    return result;
}

// editorID stays optional so an object whose type and properties never give one can be refused;
// variant and shapeType default to 0.
struct ObjectType {
    std::optional<long long> editorID;
    long long variant = 0;
    long long shapeType = 0;
};

// Types are keyed by name, with property values read from the `default` attribute. Nameless
// entries are skipped, and a later entry with the same name replaces an earlier one.
std::map<std::string, ObjectType> ReadObjectTypes(const std::string& path) {
    std::map<std::string, ObjectType> types;
    XmlDoc doc = ReadXml(path, path);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!Named(root, "objecttypes")) {
        Fail(path, root, "not a Tiled object types file (no <objecttypes>)");
    }
    for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (!Named(node, "objecttype")) {
            continue;
        }
        const std::optional<std::string> name = Attr(node, "name");
        if (!name) {
            continue;
        }
        ObjectType type;
        const IntProperties props = ReadIntProperties(path, node, "default", false);
        if (auto it = props.find("editorID"); it != props.end()) {
            type.editorID = it->second.first;
        }
        if (auto it = props.find("variant"); it != props.end()) {
            type.variant = it->second.first;
        }
        if (auto it = props.find("shapeType"); it != props.end()) {
            type.shapeType = it->second.first;
        }
        types[*name] = type;
    }
    return types;
}

// A tile without height cannot be placed on the "height" layer; wallStyle defaults to 0.
struct TileInfo {
    std::optional<long long> height;
    long long wallStyle = 0;
};

// tiles holds only tiles listed with properties; other ids of the tileset resolve to kPlainTile.
struct Tileset {
    std::uint32_t firstGid = 1;
    std::map<std::uint32_t, TileInfo> tiles; // by local id
};

// Each tile needs an id in 0..kMaxTileId. height is kept within -128..127 so Emit can store it in
// a signed byte, and wallStyle within 0..3. A repeated id replaces the earlier entry.
void ReadTiles(const std::string& file, const xmlNode* tilesetNode, Tileset& tileset) {
    for (const xmlNode* tile = tilesetNode->children; tile != nullptr; tile = tile->next) {
        if (!Named(tile, "tile")) {
            continue;
        }
        const long long id = IntAttr(file, tile, "id", 0, true);
        if (id < 0 || id > kMaxTileId) {
            Fail(file, tile, "tile id " + std::to_string(id) + " outside 0.." + std::to_string(kMaxTileId));
        }
        const IntProperties props = ReadIntProperties(file, tile, "value");
        TileInfo info;
        if (auto it = props.find("height"); it != props.end()) {
            if (it->second.first < -128 || it->second.first > 127) {
                Fail(file, it->second.second,
                     "height " + std::to_string(it->second.first) + " outside -128..127");
            }
            info.height = it->second.first;
        }
        if (auto it = props.find("wallStyle"); it != props.end()) {
            if (it->second.first < 0 || it->second.first > 3) {
                Fail(file, it->second.second,
                     "wallStyle " + std::to_string(it->second.first) + " outside 0..3");
            }
            info.wallStyle = it->second.first;
        }
        tileset.tiles[static_cast<std::uint32_t>(id)] = info;
    }
}

// One-shot: the fields are filled by Run in a fixed order and read by Emit at the end.
class Compiler {
public:
    Compiler(std::string mapPath, std::string typesPath)
        : mapPath_(std::move(mapPath)), typesPath_(std::move(typesPath)) {}

    // Tilesets are read and sorted before any layer, because FindTile relies on them; the ground
    // and start checks run after the whole walk, and Emit only runs once both pass.
    void Run(LevelFile& out) {
        XmlDoc doc = ReadXml(mapPath_, mapPath_);
        const xmlNode* map = xmlDocGetRootElement(doc.get());
        if (!Named(map, "map")) {
            Fail(mapPath_, map, "not a Tiled map (no <map>)");
        }
        ReadMapAttributes(map);
        for (const xmlNode* node = map->children; node != nullptr; node = node->next) {
            if (Named(node, "tileset")) {
                ReadTileset(node);
            }
        }
        // FindTile picks the last tileset whose firstGid is at most the gid, which is only the
        // owner when the list is in ascending order.
        std::sort(tilesets_.begin(), tilesets_.end(),
                  [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
        WalkLayers(map);
        if (!haveGround_) {
            Fail(mapPath_, map, "no tile layer named \"ground\" (the cells that have ground)");
        }
        if (!start_) {
            Fail(mapPath_, nullptr, "no object of type \"Start\" (the player's start point)");
        }
        Emit(out);
    }

private:
    // Orientation defaults to orthogonal and infinite to 0. The size must lie within 1..kMaxCells
    // and tiles must be square. The per-cell arrays start with no ground, no height and -1 (no
    // wall) for every cell.
    void ReadMapAttributes(const xmlNode* map) {
        const std::string orientation = Attr(map, "orientation").value_or("orthogonal");
        if (orientation != "orthogonal") {
            Fail(mapPath_, map, "orientation \"" + orientation + "\": levels are orthogonal maps");
        }
        if (IntAttr(mapPath_, map, "infinite", 0, false) != 0) {
            Fail(mapPath_, map, "infinite maps are not levels: uncheck Map > Map Properties > Infinite");
        }
        width_ = IntAttr(mapPath_, map, "width", 0, true);
        height_ = IntAttr(mapPath_, map, "height", 0, true);
        if (width_ < 1 || width_ > LevelFile::kMaxCells || height_ < 1 || height_ > LevelFile::kMaxCells) {
            Fail(mapPath_, map,
                 "map size " + std::to_string(width_) + " x " + std::to_string(height_) + " outside 1..1024");
        }
        tileWidth_ = IntAttr(mapPath_, map, "tilewidth", 32, false);
        const long long tileHeight = IntAttr(mapPath_, map, "tileheight", 32, false);
        if (tileWidth_ < 1 || tileHeight != tileWidth_) {
            Fail(mapPath_, map, "tiles must be square (tilewidth = tileheight)");
        }
        // Both sides are at most kMaxCells, so the product cannot overflow.
        const auto cells = static_cast<std::size_t>(width_ * height_);
        ground_.assign(cells, 0);
        heights_.assign(cells, std::nullopt);
        walls_.assign(cells, -1);
    }

    // firstgid always comes from the map's element. An external tileset's source is resolved
    // against the map's directory and reported by its normalized path; an embedded tileset's tiles
    // are read from the map's own element.
    void ReadTileset(const xmlNode* node) {
        Tileset tileset;
        const long long first = IntAttr(mapPath_, node, "firstgid", 1, true);
        if (first < 1 || first > kMaxTileId) {
            Fail(mapPath_, node,
                 "firstgid " + std::to_string(first) + " outside 1.." + std::to_string(kMaxTileId));
        }
        tileset.firstGid = static_cast<std::uint32_t>(first);
        if (const std::optional<std::string> source = Attr(node, "source")) {
            const std::filesystem::path path = std::filesystem::path(mapPath_).parent_path() / *source;
            const std::string shown = path.lexically_normal().string();
            XmlDoc doc = ReadXml(path.string(), shown);
            const xmlNode* root = xmlDocGetRootElement(doc.get());
            if (!Named(root, "tileset")) {
                Fail(shown, root, "not a Tiled tileset (no <tileset>)");
            }
            ReadTiles(shown, root, tileset);
        } else {
            ReadTiles(mapPath_, node, tileset);
        }
        tilesets_.push_back(std::move(tileset));
    }

    // Layers are taken in document order and groups are entered recursively. Two layers with the
    // same name both write into the same cell array, and for walls the later nonzero tile wins.
    void WalkLayers(const xmlNode* parent) {
        for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
            if (Named(node, "layer")) {
                ReadTileLayer(node);
            } else if (Named(node, "objectgroup")) {
                ReadObjectGroup(node);
            } else if (Named(node, "group")) {
                WalkLayers(node);
            }
        }
    }

    // Scans all tilesets: with firstgids 1 and 65, gid 70 belongs to the second and local id 5. A
    // gid below every firstGid gives nullptr, and a local id without a tile entry gives
    // kPlainTile.
    const TileInfo* FindTile(std::uint32_t gid) const {
        const Tileset* owner = nullptr;
        for (const Tileset& tileset : tilesets_) {
            if (tileset.firstGid <= gid) {
                owner = &tileset;
            }
        }
        if (owner == nullptr) {
            return nullptr;
        }
        auto it = owner->tiles.find(gid - owner->firstGid);
        return it != owner->tiles.end() ? &it->second : &kPlainTile;
    }

    // The name picks which cell array is filled. Missing width and height default to the map's,
    // and the last `data` child is the one read. gids are in Tiled's order, row by row from the
    // top, so i indexes the map arrays directly.
    void ReadTileLayer(const xmlNode* layer) {
        const std::string name = Attr(layer, "name").value_or("");
        if (name != "ground" && name != "height" && name != "walls") {
            Fail(mapPath_, layer,
                 "tile layer \"" + name + "\": tile layers are \"ground\", \"height\" and \"walls\"");
        }
        if (IntAttr(mapPath_, layer, "width", width_, false) != width_ ||
            IntAttr(mapPath_, layer, "height", height_, false) != height_) {
            Fail(mapPath_, layer, "tile layer \"" + name + "\" is not the size of the map");
        }
        const xmlNode* data = nullptr;
        for (const xmlNode* child = layer->children; child != nullptr; child = child->next) {
            if (Named(child, "data")) {
                data = child;
            }
        }
        if (data == nullptr) {
            Fail(mapPath_, layer, "tile layer \"" + name + "\" has no data");
        }
        if (Attr(data, "encoding").value_or("") != "csv" || Attr(data, "compression")) {
            Fail(mapPath_, data,
                 "tile layer \"" + name +
                     "\" is not stored as CSV (Map > Map Properties > Tile Layer Format: CSV)");
        }
        const std::vector<std::uint32_t> gids = ReadCsv(data, name);
        // Set even when every cell of the layer is empty.
        if (name == "ground") {
            haveGround_ = true;
        }
        for (std::size_t i = 0; i < gids.size(); ++i) {
            // Flip and rotation bits are dropped before the lookup and the zero test.
            const std::uint32_t gid = gids[i] & ~kGidFlags;
            if (gid == 0) {
                continue;
            }
            const TileInfo* tile = FindTile(gid);
            if (tile == nullptr) {
                Fail(mapPath_, data,
                     "tile " + std::to_string(gid) + " of layer \"" + name + "\" is in no tileset");
            }
            if (name == "ground") {
                ground_[i] = 1;
            } else if (name == "height") {
                if (!tile->height) {
                    // Column and row of i in the map's order: with width 10, i = 23 gives (3, 2).
                    const long long x = static_cast<long long>(i) % width_;
                    const long long z = static_cast<long long>(i) / width_;
                    Fail(mapPath_, data,
                         "the tile at cell (" + std::to_string(x) + ", " + std::to_string(z) +
                             ") of layer \"height\" has no int property \"height\"");
                }
                // Fits in a signed byte: ReadTiles bounded it to -128..127.
                heights_[i] = static_cast<int>(*tile->height);
            } else {
                // Any style 0..3 marks a wall; only cells left empty keep -1.
                walls_[i] = static_cast<int>(tile->wallStyle);
            }
        }
    }

    // Splits on commas and trims whitespace, so the newlines between rows vanish. Only an empty
    // token at the very end is skipped: "1,2,\n" yields 1 and 2, while "1,,2" fails on the empty
    // middle token. Values up to 0xFFFFFFFF are taken so flag bits survive, and the count must
    // equal width × height.
    std::vector<std::uint32_t> ReadCsv(const xmlNode* data, const std::string& name) const {
        const std::string text = Text(data);
        std::vector<std::uint32_t> gids;
        gids.reserve(static_cast<std::size_t>(width_ * height_));
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find(',', at);
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string_view token(text.data() + at, end - at);
            while (!token.empty() && std::isspace(static_cast<unsigned char>(token.front()))) {
                token.remove_prefix(1);
            }
            while (!token.empty() && std::isspace(static_cast<unsigned char>(token.back()))) {
                token.remove_suffix(1);
            }
            if (!(token.empty() && end == text.size())) {
                const std::optional<long long> value = ParseInt(token);
                if (!value || *value < 0 || *value > 0xFFFFFFFFll) {
                    Fail(mapPath_, data,
                         "layer \"" + name + "\": \"" + std::string(token) + "\" is not a tile number");
                }
                gids.push_back(static_cast<std::uint32_t>(*value));
            }
            at = end + 1;
        }
        if (gids.size() != static_cast<std::size_t>(width_ * height_)) {
            Fail(mapPath_, data,
                 "layer \"" + name + "\" holds " + std::to_string(gids.size()) + " tiles, the map " +
                     std::to_string(width_ * height_));
        }
        return gids;
    }

    // Read on first use, so a map whose only object is the start point needs no types file.
    // Without --types the file is objecttypes.xml beside the map, and the result is cached in
    // types_.
    const std::map<std::string, ObjectType>& Types() {
        if (!types_) {
            std::string path = typesPath_;
            if (path.empty()) {
                path = (std::filesystem::path(mapPath_).parent_path() / "objecttypes.xml").string();
            }
            types_ = ReadObjectTypes(path);
        }
        return *types_;
    }

    // Only direct `object` children of the group are read.
    void ReadObjectGroup(const xmlNode* group) {
        for (const xmlNode* node = group->children; node != nullptr; node = node->next) {
            if (Named(node, "object")) {
                ReadObject(node);
            }
        }
    }

    // The type comes from `class`, or from `type` when `class` is missing or empty. The position
    // used is the object's centre, scaled to world units and flipped so z runs up. Start needs no
    // type lookup; any other object resolves its editorID, variant and shapeType and becomes a
    // record.
    void ReadObject(const xmlNode* node) {
        if (Attr(node, "template")) {
            Fail(mapPath_, node, "object templates are not supported: detach the object from its template");
        }
        std::string type = Attr(node, "class").value_or("");
        if (type.empty()) {
            type = Attr(node, "type").value_or("");
        }
        const double x = NumberAttr(mapPath_, node, "x");
        const double y = NumberAttr(mapPath_, node, "y");
        const double w = NumberAttr(mapPath_, node, "width");
        const double h = NumberAttr(mapPath_, node, "height");
        // Tile objects stand on their bottom-left corner, the other shapes hang from the top-left.
        const double cy = Attr(node, "gid") ? y - h / 2.0 : y + h / 2.0;
        // With 32-pixel tiles the scale is 1.0.
        const double scale = static_cast<double>(kWorldCell) / static_cast<double>(tileWidth_);
        // The map's rows run down the screen in Tiled and z runs up it in the game: the game
        // shows the map turned, not mirrored. A position far outside the map (or one whose sum
        // is no longer finite) is refused before it is rounded to a whole number.
        const std::optional<long long> roundedX = RoundWithin((x + w / 2.0) * scale, width_ * kWorldCell);
        // On a 10-row map of 32-pixel tiles, a rectangle at y 0 with height 32 has cy 16 and
        // rounds to 16.
        const std::optional<long long> roundedY = RoundWithin(cy * scale, height_ * kWorldCell);
        // A failed rounding becomes -1 so the range check below refuses it.
        const long long worldX = roundedX.value_or(-1);
        // For the example above, worldZ = 320 − 16 = 304; a failed rounding becomes 0, which is
        // refused too.
        const long long worldZ = roundedY ? height_ * kWorldCell - *roundedY : 0;
        // Accepted: worldX in 0..W·32−1 and worldZ in 1..H·32, so a centre on the map's top edge
        // passes here and one on its bottom edge does not.
        if (worldX < 0 || worldZ <= 0 || worldX >= width_ * kWorldCell || worldZ > height_ * kWorldCell) {
            Fail(mapPath_, node, "object \"" + type + "\" lies outside the map");
        }
        // The start point keeps 32-bit coordinates and needs no types file or editorID.
        if (type == "Start") {
            if (start_) {
                Fail(mapPath_, node, "a second object of type \"Start\"; a level has one start point");
            }
            start_ = {worldX, worldZ};
            return;
        }
        // Only worldZ = 32768, the top edge of a 1024-row map, exceeds 16 bits; worldX is always
        // below W·32 ≤ 32768.
        if (worldZ > kMaxRecordCoordinate) {
            Fail(mapPath_, node,
                 "object \"" + type + "\" lies on the map's top edge, which a level file cannot hold");
        }
        // Values are layered: defaults, then the types file entry for this type, then the object's
        // own properties. An unknown type with its own editorID property is therefore accepted.
        ObjectType resolved;
        auto known = Types().find(type);
        if (known != Types().end()) {
            resolved = known->second;
        }
        const IntProperties props = ReadIntProperties(mapPath_, node, "value");
        if (auto it = props.find("editorID"); it != props.end()) {
            resolved.editorID = it->second.first;
        }
        if (auto it = props.find("variant"); it != props.end()) {
            resolved.variant = it->second.first;
        }
        if (auto it = props.find("shapeType"); it != props.end()) {
            resolved.shapeType = it->second.first;
        }
        if (!resolved.editorID) {
            Fail(mapPath_, node,
                 type.empty() ? std::string("object without a type (and without an editorID property)")
                              : "object type \"" + type + "\" is not in the object types file");
        }
        // These ranges match the byte-sized record fields; shapeType is held to 0..9.
        if (*resolved.editorID < 0 || *resolved.editorID > 255) {
            Fail(mapPath_, node, "editorID " + std::to_string(*resolved.editorID) + " outside 0..255");
        }
        if (resolved.variant < 0 || resolved.variant > 255) {
            Fail(mapPath_, node, "variant " + std::to_string(resolved.variant) + " outside 0..255");
        }
        if (resolved.shapeType < 0 || resolved.shapeType > 9) {
            Fail(mapPath_, node, "shapeType " + std::to_string(resolved.shapeType) + " outside 0..9");
        }
        LevelObjectRecord record;
        record.type = static_cast<std::uint8_t>(*resolved.editorID);
        record.x = static_cast<std::int16_t>(worldX);
        record.z = static_cast<std::int16_t>(worldZ);
        record.variant = static_cast<std::uint8_t>(resolved.variant);
        record.shapeType = static_cast<std::uint8_t>(resolved.shapeType);
        // The type name is kept on the record alongside the numeric type.
        record.kind = type;
        objects_.push_back(std::move(record));
    }

    // Cells by the game's row z (row height - 1 - z of the map).
    std::size_t MapIndex(long long x, long long z) const {
        // With height 10 and width 8, game row z = 0 is map row 9, so cell (x, 0) is index 72 + x.
        return static_cast<std::size_t>((height_ - 1 - z) * width_ + x);
    }

    // Cells outside the map count as no wall, so edge walls get no bit toward the outside.
    bool WallAt(long long x, long long z) const {
        return x >= 0 && z >= 0 && x < width_ && z < height_ && walls_[MapIndex(x, z)] >= 0;
    }

    // out is reset first, so nothing of an earlier level remains.
    void Emit(LevelFile& out) const {
        out = LevelFile{};
        out.header = "Kestrabol level " + std::filesystem::path(mapPath_).filename().string();
        out.width = static_cast<std::int16_t>(width_);
        out.height = static_cast<std::int16_t>(height_);
        out.startX = static_cast<std::int32_t>(start_->first);
        out.startZ = static_cast<std::int32_t>(start_->second);
        // One height per cell corner: (W+1)·(H+1) values, filled row by row in game z.
        out.heights.assign(static_cast<std::size_t>((width_ + 1) * (height_ + 1)), 0);
        for (long long z = 0; z <= height_; ++z) {
            for (long long x = 0; x <= width_; ++x) {
                std::optional<int> highest;
                // Corner (x, z) touches cells x−1..x and z−1..z; only cells inside the map and
                // with a height count, and a corner with none gets 0. Corner (0, 0) touches only
                // cell (0, 0).
                for (long long cz = z - 1; cz <= z; ++cz) {
                    for (long long cx = x - 1; cx <= x; ++cx) {
                        if (cx < 0 || cz < 0 || cx >= width_ || cz >= height_) {
                            continue;
                        }
                        const std::optional<int>& h = heights_[MapIndex(cx, cz)];
                        if (h && (!highest || *h > *highest)) {
                            highest = h;
                        }
                    }
                }
                out.heights[static_cast<std::size_t>(z * (width_ + 1) + x)] =
                    static_cast<std::int8_t>(highest.value_or(0));
            }
        }
        // Same cell count as ground_, but written in game row order through MapIndex.
        out.cellFlags.resize(ground_.size());
        for (long long z = 0; z < height_; ++z) {
            for (long long x = 0; x < width_; ++x) {
                out.cellFlags[static_cast<std::size_t>(z * width_ + x)] = ground_[MapIndex(x, z)];
            }
        }
        // Walls come first in the object list, in z then x order, followed by the map's objects in
        // the order they were read.
        for (long long z = 0; z < height_; ++z) {
            for (long long x = 0; x < width_; ++x) {
                if (!WallAt(x, z)) {
                    continue;
                }
                // Bits: 1 wall at x−1, 2 at x+1, 4 at z−1, 8 at z+1. A wall with neighbours at x−1
                // and z+1 gets 1 | 8 = 9.
                const int mask = (WallAt(x - 1, z) ? 1 : 0) | (WallAt(x + 1, z) ? 2 : 0) |
                                 (WallAt(x, z - 1) ? 4 : 0) | (WallAt(x, z + 1) ? 8 : 0);
                LevelObjectRecord wall;
                wall.type = kWallType;
                // Cell centre: x·32 + 16; the largest, 1023·32 + 16 = 32752, still fits 16 bits.
                wall.x = static_cast<std::int16_t>(x * kWorldCell + kWorldCell / 2);
                wall.z = static_cast<std::int16_t>(z * kWorldCell + kWorldCell / 2);
                wall.variant = static_cast<std::uint8_t>(mask);
                wall.kind = "Wall";
                out.objects.push_back(std::move(wall));
            }
        }
        out.objects.insert(out.objects.end(), objects_.begin(), objects_.end());
        // Kept equal to the number of records written.
        out.objectCount = static_cast<std::int32_t>(out.objects.size());
    }

    // Shared default for tiles without their own entry: no height, wallStyle 0. FindTile returns
    // its address, so it must outlive every lookup.
    static const TileInfo kPlainTile;

    std::string mapPath_;
    std::string typesPath_;
    long long width_ = 0;
    long long height_ = 0;
    long long tileWidth_ = 32;
    std::vector<Tileset> tilesets_;
    // Empty until Types() first reads the file.
    std::optional<std::map<std::string, ObjectType>> types_;
    bool haveGround_ = false;
    std::vector<std::uint8_t> ground_;
    std::vector<std::optional<int>> heights_;
    std::vector<int> walls_;
    // Empty until the Start object is read; Run refuses the map before Emit if it stays empty,
    // since Emit dereferences it.
    std::optional<std::pair<long long, long long>> start_;
    std::vector<LevelObjectRecord> objects_;
};

const TileInfo Compiler::kPlainTile{};

// Each line is formatted into a 128-byte buffer, then appended.
void AppendLine(std::string& out, const char* format, auto... args) {
    char line[128];
    std::snprintf(line, sizeof(line), format, args...);
    out += line;
}

} // namespace

// Only Failure is caught. Emit runs after every check has passed and throws none itself, so file
// is either left as it was or fully replaced.
bool CompileTmx(const std::string& mapPath, const std::string& typesPath, LevelFile& file,
                std::string& error) {
    try {
        Compiler(mapPath, typesPath).Run(file);
        return true;
    } catch (const Failure& failure) {
        error = failure.text;
        return false;
    }
}

// Prints size, start and object count. The corner heights and cell flags are given as CRC-32
// values, not dumped, followed by one line per object record in file order.
std::string FormatLevelInfo(const LevelFile& file) {
    std::string out;
    AppendLine(out, "size %d %d\n", file.width, file.height);
    AppendLine(out, "start %d %d\n", file.startX, file.startZ);
    AppendLine(out, "heights %08x\n", core::Crc32Buffer(file.heights.data(), file.heights.size()));
    AppendLine(out, "flags %08x\n", core::Crc32Buffer(file.cellFlags.data(), file.cellFlags.size()));
    AppendLine(out, "objects %d\n", static_cast<int>(file.objects.size()));
    for (const LevelObjectRecord& record : file.objects) {
        AppendLine(out, "object %d %d %d %d %d\n", record.type, record.x, record.z, record.variant,
                   record.shapeType);
    }
    return out;
}

} // namespace tools::lvlc
