// The level compiler: a Tiled map through lvlc to a level file and back through --info, the map
// conventions (ground, heights, walls, objects, start), and maps it refuses with their line.

#include "core/crc32.h"
#include "game/level_file.h"
#include "game_test_support.h"
#include "tools/lvlc/tmx_compiler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// With firstgid 1 in the map, tile ids 1, 2 and 3 are gids 2, 3 and 4. So a 2 in the height layer
// means height 2, a 3 means height -3, and a 4 in the walls layer means wallStyle 3; gid 1 (tile
// id 0) is plain ground.
const char* const kTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="t" tilewidth="32" tileheight="32" tilecount="8" columns="8">
 <image source="t.svg" width="256" height="32"/>
 <tile id="1"><properties><property name="height" type="int" value="2"/></properties></tile>
 <tile id="2"><properties><property name="height" type="int" value="-3"/></properties></tile>
 <tile id="3"><properties><property name="wallStyle" type="int" value="3"/></properties></tile>
</tileset>
)";

// Default editorID, variant and shapeType for each type: Coin gives 3, 0, 0 and Boost gives 9, 2,
// 0. Start has none, because it becomes the level's start and not an object.
const char* const kTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<objecttypes>
 <objecttype name="Start" color="#ffffff"/>
 <objecttype name="Coin" color="#ffd600">
  <property name="editorID" type="int" default="3"/>
  <property name="variant" type="int" default="0"/>
  <property name="shapeType" type="int" default="0"/>
 </objecttype>
 <objecttype name="Boost" color="#ff6f00">
  <property name="editorID" type="int" default="9"/>
  <property name="variant" type="int" default="2"/>
  <property name="shapeType" type="int" default="0"/>
 </objecttype>
</objecttypes>
)";

// A 4 x 3 map: ground with a hole, a raised and a lowered cell, three walls in an L.
std::string Map(const std::string& layers, const std::string& objects) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="4" height="3" tilewidth="32" tileheight="32" infinite="0" nextlayerid="5" nextobjectid="9">
 <tileset firstgid="1" source="t.tsx"/>
)") + layers +
           R"( <objectgroup id="4" name="objects">
)" + objects +
           R"( </objectgroup>
</map>
)";
}

std::string Infinite(std::string map) {
    return map.replace(map.find("infinite=\"0\""), 12, "infinite=\"1\"");
}

// The text with a DOCTYPE on its second line, after the XML declaration.
std::string WithDoctype(std::string text, const std::string& doctype) {
    return text.insert(text.find('\n') + 1, doctype + "\n");
}

// The map 1024 cells tall (the most a level has), all ground.
std::string Tallest(const std::string& objects) {
    std::string map = Map("", objects);
    // The first height="3" in the text is the map element's, because the tileset line has none.
    map.replace(map.find("height=\"3\""), 10, "height=\"1024\"");
    std::string csv;
    for (int i = 0; i < 4 * 1024; ++i) {
        csv += i == 0 ? "1" : ",1";
    }
    return map.insert(map.find(" <objectgroup"),
                      R"( <layer id="1" name="ground" width="4" height="1024"><data encoding="csv">)" + csv +
                          "</data></layer>\n");
}

const char* const kLayers = R"( <layer id="1" name="ground" width="4" height="3">
  <data encoding="csv">
1,1,1,1,
1,0,1,1,
1,1,1,1
</data>
 </layer>
 <layer id="2" name="height" width="4" height="3">
  <data encoding="csv">
0,0,0,0,
0,2,0,0,
0,0,0,3
</data>
 </layer>
 <layer id="3" name="walls" width="4" height="3">
  <data encoding="csv">
4,4,0,0,
0,4,0,0,
0,0,0,0
</data>
 </layer>
)";

// Start is a point at map y 80, which becomes start y 16 in the 96-pixel-tall level. The Coin is a
// rectangle and is placed by its centre. The Boost overrides its default shapeType with 4.
// Whatever is not in the types file but carries its own editorID and variant.
const char* const kObjects = R"(  <object id="1" type="Start" x="16" y="80">
   <point/>
  </object>
  <object id="2" type="Coin" x="64" y="16" width="32" height="32"/>
  <object id="3" type="Boost" x="96" y="32">
   <properties>
    <property name="shapeType" type="int" value="4"/>
   </properties>
   <point/>
  </object>
  <object id="4" type="Whatever" x="100" y="90">
   <properties>
    <property name="editorID" type="int" value="77"/>
    <property name="variant" type="int" value="255"/>
   </properties>
   <point/>
  </object>
)";

class Lvlc : public testing::Test {
protected:
    // The map names t.tsx, and each test's maps and level files are written into the same
    // temporary folder.
    void SetUp() override {
        Write("t.tsx", kTileset);
        Write("objecttypes.xml", kTypes);
    }
    void Write(const std::string& name, const std::string& text) {
        gametest::WriteBytes(folder.File(name), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // Runs the lvlc program; its standard output and error, and its exit code.
    std::string Run(const std::string& args, int& code) {
        // KB_BIN_DIR must be set to the folder holding the built lvlc. 2>&1 joins standard error
        // into the captured text.
        const std::string command = std::string(std::getenv("KB_BIN_DIR")) + "/lvlc " + args + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::string out;
        std::array<char, 256> buffer{};
        // Lines longer than the buffer arrive in pieces, which are appended in order.
        while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
            out += buffer.data();
        }
        // The pointer is released so that pclose runs only once. WEXITSTATUS takes the program's
        // exit code out of the wait status.
        const int status = pclose(pipe.release());
        code = WEXITSTATUS(status);
        return out;
    }
    // Compiles in-process and expects failure. It cuts everything up to the last '/' so that the
    // temporary folder's path drops out and errors read as "bad.tmx:27: ...".
    std::string CompileError(const std::string& map) {
        Write("bad.tmx", map);
        LevelFile file;
        std::string error;
        EXPECT_FALSE(tools::lvlc::CompileTmx(folder.File("bad.tmx"), "", file, error));
        return error.substr(error.rfind('/') + 1);
    }

    gametest::TempFolder folder;
};

// The compiler must print nothing and exit 0. --info, run both as the program and through
// FormatLevelInfo on the game's reader, must give the same text.
TEST_F(Lvlc, AMapCompilesAndInfoReadsItBackThroughTheGamesReader) {
    Write("level.tmx", Map(kLayers, kObjects));
    int code = -1;
    EXPECT_EQ(Run("level.tmx out.lvl", code), "");
    ASSERT_EQ(code, 0);
    // The map's bottom row is the level's row 0.
    const std::vector<std::int8_t> heights = {0, 0, 0, -3, -3, //
                                              0, 2, 2, -3, -3, //
                                              0, 2, 2, 0,  0,  //
                                              0, 0, 0, 0,  0};
    // Heights lie on the 5 x 4 cell corners: the -3 cell at the map's bottom right sets corners x
    // 3..4, y 0..1, and the 2 cell sets x 1..2, y 1..2. Flags hold one value per cell, and the 0
    // at index 5 is the hole at level row 1, column 1.
    const std::vector<std::uint8_t> flags = {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1};
    char expected[512];
    // Heights and flags are compared through their CRC32s, which is how --info prints them. Of the
    // six objects, the three walls come first and are ordered by level row, so objects[3] is the
    // Coin. Its centre (80, 48) becomes y 96 - 32 = 64.
    std::snprintf(expected, sizeof(expected),
                  "size 4 3\nstart 16 16\nheights %08x\nflags %08x\nobjects 6\n"
                  "object 23 48 48 8 0\nobject 23 16 80 2 0\nobject 23 48 80 5 0\n"
                  "object 3 80 64 0 0\nobject 9 96 64 2 4\nobject 77 100 6 255 0\n",
                  core::Crc32Buffer(heights.data(), heights.size()),
                  core::Crc32Buffer(flags.data(), flags.size()));
    EXPECT_EQ(Run("--info out.lvl", code), expected);
    EXPECT_EQ(code, 0);
    LevelFile file;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(folder.File("out.lvl"), file, error)) << error;
    EXPECT_EQ(tools::lvlc::FormatLevelInfo(file), expected);
    EXPECT_EQ(file.objects[3].kind, "Coin");
}

// A level file cut by one byte is reported with the reader's reason and exit 1, as is a missing
// file. A wrong argument count prints the usage and exits 2; rfind at 0 tests only the prefix.
TEST_F(Lvlc, AFileTheGameRefusesIsReportedWithItsReason) {
    LevelFile file = MakeFlatLevelFile(2, 2);
    std::vector<std::uint8_t> bytes = WriteLevelFile(file);
    bytes.resize(bytes.size() - 1);
    gametest::WriteBytes(folder.File("cut.lvl"), bytes);
    int code = -1;
    EXPECT_EQ(Run("--info cut.lvl", code), "lvlc: cut.lvl: file ends inside the trailer\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Run("--info missing.lvl", code), "lvlc: missing.lvl: can't open the file\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Run("only-one-argument", code).rfind("usage: lvlc", 0), 0u);
    EXPECT_EQ(code, 2);
}

// The missing Start is checked through the program and its exit code, and the remaining cases
// in-process.
TEST_F(Lvlc, ABadMapIsRefusedWithItsLine) {
    Write("bad.tmx", Map(kLayers, ""));
    int code = -1;
    EXPECT_EQ(Run("bad.tmx never.lvl", code),
              "lvlc: bad.tmx: no object of type \"Start\" (the player's start point)\n");
    EXPECT_EQ(code, 1);
    struct Case {
        std::string map;
        const char* error;
    };
    const std::string start = R"(  <object id="1" type="Start" x="16" y="16"/>
)";
    // 4294967297 is 2^32 + 1, which would wrap to 1 in 32 bits. The id limit 268435455 is 2^28 -
    // 1. Huge coordinates must be refused as lying outside the map, not wrapped into it.
    const Case cases[] = {
        {Map(kLayers, start + start),
         "bad.tmx:27: a second object of type \"Start\"; a level has one start point"},
        {Map(kLayers, start + R"(  <object id="2" type="Tree" x="16" y="16"/>
)"),
         "bad.tmx:27: object type \"Tree\" is not in the object types file"},
        {Map(kLayers, start + R"(  <object id="2" type="Coin" x="200" y="16"/>
)"),
         "bad.tmx:27: object \"Coin\" lies outside the map"},
        {Map(kLayers, start + R"(  <object id="2" type="Coin" x="16" y="16"><properties>
   <property name="shapeType" type="int" value="10"/></properties></object>
)"),
         "bad.tmx:27: shapeType 10 outside 0..9"},
        {Map(R"( <layer id="1" name="Ground" width="4" height="3"><data encoding="csv">0</data></layer>
)",
             start),
         "bad.tmx:4: tile layer \"Ground\": tile layers are \"ground\", \"height\" and \"walls\""},
        {Map(R"( <layer id="1" name="ground" width="4" height="3"><data encoding="base64">AAAA</data></layer>
)",
             start),
         "bad.tmx:4: tile layer \"ground\" is not stored as CSV (Map > Map Properties > Tile Layer Format: "
         "CSV)"},
        {Map(R"( <layer id="1" name="ground" width="4" height="3"><data encoding="csv">1,1,1</data></layer>
)",
             start),
         "bad.tmx:4: layer \"ground\" holds 3 tiles, the map 12"},
        {Map(R"( <layer id="1" name="height" width="4" height="3"><data encoding="csv">
0,0,0,0,0,1,0,0,0,0,0,0</data></layer>
)",
             start),
         "bad.tmx:4: the tile at cell (1, 1) of layer \"height\" has no int property \"height\""},
        {Infinite(Map(kLayers, start)),
         "bad.tmx:2: infinite maps are not levels: uncheck Map > Map Properties > Infinite"},
        {Map("", start), "bad.tmx:2: no tile layer named \"ground\" (the cells that have ground)"},
        {"<map", "bad.tmx:1: not well-formed XML"},
        // Numbers far outside what a map holds are refused where they are read, not wrapped.
        {Map(kLayers, start + R"(  <object id="2" type="Coin" x="16" y="1e300"/>
)"),
         "bad.tmx:27: object \"Coin\" lies outside the map"},
        {Map(kLayers, start + R"(  <object id="2" type="Coin" x="16" y="-1e300"/>
)"),
         "bad.tmx:27: object \"Coin\" lies outside the map"},
        {Map(kLayers, start + R"(  <object id="2" type="Coin" x="1e308" y="16" width="1e308"/>
)"),
         "bad.tmx:27: object \"Coin\" lies outside the map"},
        {Tallest(start + R"(  <object id="2" type="Coin" x="16" y="0"/>
)"),
         "bad.tmx:7: object \"Coin\" lies on the map's top edge, which a level file cannot hold"},
        {Map(std::string(R"( <tileset firstgid="4294967297" source="t.tsx"/>
)") + kLayers,
             start),
         "bad.tmx:4: firstgid 4294967297 outside 1..268435455"},
        {Map(std::string(R"( <tileset firstgid="20" name="e" tilewidth="32" tileheight="32">
  <tile id="4294967298"/></tileset>
)") + kLayers,
             start),
         "bad.tmx:5: tile id 4294967298 outside 0..268435455"},
        // Tiled never writes a DOCTYPE: one is refused before any entity is read.
        {WithDoctype(Map(kLayers, start), "<!DOCTYPE map>"),
         "bad.tmx:2: a DOCTYPE (a DTD or entity declarations) is refused; Tiled never writes one"},
        {WithDoctype(Map(R"( <layer id="1" name="ground" width="4" height="3"><data encoding="csv">
&row;&row;1,1,1,1</data></layer>
)",
                         start),
                     R"(<!DOCTYPE map [<!ENTITY row "1,1,1,1,">]>)"),
         "bad.tmx:2: a DOCTYPE (a DTD or entity declarations) is refused; Tiled never writes one"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompileError(c.map), c.error);
    }
}

TEST_F(Lvlc, TilesetsAndObjectTypesWithADoctypeAreRefused) {
    const std::string map = Map(kLayers, kObjects);
    struct Case {
        const char* file;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"t.tsx", kTileset,
         "t.tsx:2: a DOCTYPE (a DTD or entity declarations) is refused; Tiled never writes one"},
        {"objecttypes.xml", kTypes,
         "objecttypes.xml:2: a DOCTYPE (a DTD or entity declarations) is refused; Tiled never writes one"},
    };
    for (const Case& c : cases) {
        SetUp();
        Write(c.file, WithDoctype(c.text, R"(<!DOCTYPE x [<!ENTITY e "3">]>)"));
        EXPECT_EQ(CompileError(map), c.error) << c.file;
    }
}

} // namespace
