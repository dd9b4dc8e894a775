// Writes the seed corpora of the game's reader fuzzers: saved files made from the game's own
// records (whole, short and damaged), small levels and objects files that touch every element
// and keyword, and copies of the demo game's "levels.xml" and "objects.xml".
//
//   fuzz_game_seed_gen SAVES_DIR LEVELS_DIR OBJECTS_DIR DEMO_LEVELS_XML DEMO_OBJECTS_XML

#include "game/highscore_table.h"
#include "game/options.h"
#include "game/profile_store.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool Write(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "fuzz_game_seed_gen: can't write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool WriteText(const std::string& path, const std::string& text) {
    return Write(path, text.data(), text.size());
}

const char* const kLevels = R"(<levels>
  <game name="g" musicLevelCompl="1-2-3-4" musicGameOver="a.b.c.d">
    <highscore><entry name="Ada" points="5000"/><entry name="B"/></highscore>
  </game>
  <level name="One" editorID="Level001" type="jungle" difficulty="easy" bonus="0" price="5" music="1-0-0-0"
         wall="2-0-0-0" background="3-0-0-0" tim="1" tak="0" spo="2" pat="3" elt="x" dan="1" startFigur="pat">
    <terrain><groundTex asset="4-0-0-0"/><groundTex asset="5-0-0-0"/></terrain>
    <mission goal="timeLimit" time="12.5" complete="stage"/>
  </level>
  <level editorID="Level002"><terrain><groundTex asset="6-0-0-0"/></terrain>
    <mission goal="completeMemoryStone" complete="game"/></level>
  <level editorID="Level003"/>
</levels>)";

const char* const kObjects = R"(<objects>
  <player sizeX="24" sizeY="24" maxHealth="100" exlifeSnd="1-0-0-0">
    <renderer name="animatedSprite" type="hud" texSplittX="4" screenX="64">
      <shape type="2"><anim name="icon" texSplittX="2"><asset asset="2-0-0-0"/></anim></shape>
    </renderer>
    <logic name="player"><shape type="5" neutral="boost"><particle name="p" asset="3-0-0-0" scale="8"/></shape></logic>
    <snddata><shape type="0" onShoot="4-0-0-0"/></snddata>
  </player>
  <object editorID="1" name="Coin" sizeX="16" sizeY="16" static="no">
    <renderer name="animatedSprite" type="normal" centerX="4" rotateX="10">
      <shape type="0" asset="5-0-0-0" rotY="45" centerY="3" shotSpeed="500">
        <anim name="idle" centerX="2"><asset asset="6-0-0-0"/><particle name="hit" fixpos="1"/></anim>
      </shape>
    </renderer>
    <renderer name="quad3d_textrans"><quad type="1" minx="-16" maxx="16" rotX="90" texmoveU="0.5"/></renderer>
    <renderer name="line3d_electric"><line a="128" r="255" g="64" segment="4" amplitude="10"/></renderer>
    <renderer name="terrainQuad" tilesPerTexture="2"><shape asset="7-0-0-0"/></renderer>
    <objdata><shape type="0" collAction="destroy" collSubAction="crate" points="10" moveSpeed="50"/>
             <shape type="2" collActionShot="switch"/><shape type="12"/></objdata>
    <snddata><shape type="1" onDead="8-0-0-0"/></snddata>
    <logic name="boost"><shape speedAdd="600" speedAngle="90"/></logic>
    <logic name="switch"><shape swobj="Barrier" what="toggle"/></logic>
    <logic name="levelend"><shape state="win"/></logic>
    <logic name="special"><shape specialfor="2" duration="10"/></logic>
    <logic name="floorchange"><shape type="3" friction="0.1" control="0.3"/></logic>
  </object>
  <object editorID="1" name="Again"/>
</objects>)";

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: fuzz_game_seed_gen SAVES_DIR LEVELS_DIR OBJECTS_DIR LEVELS_XML OBJECTS_XML\n");
        return 2;
    }
    const std::string saves = argv[1];
    const std::string levels = argv[2];
    const std::string objects = argv[3];
    bool ok = true;

    ProfileStore store;
    ok &= Write(saves + "/profile-empty.bin", &store, sizeof store);
    store.SetName(1, u"Ada", "");
    store.SetName(3, u"k82opn", "");
    store.slots[1].score = 1200;
    store.slots[1].energy = 0.5f;
    ok &= Write(saves + "/profile.bin", &store, sizeof store);
    ok &= Write(saves + "/profile-short.bin", &store, 100);
    Options options;
    ok &= Write(saves + "/options.bin", &options, sizeof options);
    HighscoreTable table;
    table.Insert(5000, u"Wren", "");
    table.Insert(100, u"Pip", "");
    ok &= Write(saves + "/highscores.bin", table.names, HighscoreTable::kImageSize);

    ok &= WriteText(levels + "/levels-small.xml", kLevels);
    ok &= WriteText(objects + "/objects-small.xml", kObjects);
    std::error_code ec;
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    ok &= std::filesystem::copy_file(argv[4], levels + "/levels-demo.xml", overwrite, ec);
    ok &= std::filesystem::copy_file(argv[5], objects + "/objects-demo.xml", overwrite, ec);
    if (!ok) {
        std::fprintf(stderr, "fuzz_game_seed_gen: some seeds could not be written\n");
    }
    return ok ? 0 : 1;
}
