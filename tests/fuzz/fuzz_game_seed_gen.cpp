// Writes the seed corpora of the game's reader fuzzers: saved files made from the game's own
// records (whole, short, damaged, and with counts at the ends of their range), small levels and
// objects files that touch every element and keyword and give numbers at the ends of theirs, and
// copies of the demo game's "levels.xml" and "objects.xml".
//
//   fuzz_game_seed_gen SAVES_DIR LEVELS_DIR OBJECTS_DIR DEMO_LEVELS_XML DEMO_OBJECTS_XML

#include "game/highscore_table.h"
#include "game/options.h"
#include "game/profile_store.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// Creates or truncates the file in binary mode and reports success only if every byte went out and
// the close succeeded. fclose is called before ok is tested, so the file is closed even after a
// short write. An open failure prints the path and returns false.
bool Write(const std::string& path, const void* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "fuzz_game_seed_gen: can't write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Writes the string's characters without a terminating null, so each text seed ends at its closing
// tag.
bool WriteText(const std::string& path, const std::string& text) {
    return Write(path, text.data(), text.size());
}

// Small levels file. The game element carries two highscore entries, the second without points.
// The first level sets every attribute, two ground textures and a timed mission. The second has no
// name. The third has only its editorID, with neither terrain nor mission.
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

// Small objects file. The player and the first object carry renderers, logic, object data and
// sound data. A second object reuses editorID 1 and has no children, so the reader meets a
// repeated id and an empty entry.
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

// Numbers at the ends of what their readers take: prices, bonus, times and points.
const char* const kLevelsExtremes = R"(<levels>
  <game name="g"><highscore><entry name="Top" points="2147483647"/><entry name="Low" points="-2147483648"/>
    <entry name="Past" points="99999999999"/></highscore></game>
  <level editorID="Level001" price="2147483648" bonus="2147483647" tim="-1" startFigur="dan">
    <terrain><groundTex asset="4-0-0-0"/></terrain><mission goal="timeLimit" time="1e300"/></level>
  <level editorID="Level002" price="-2147483649"><terrain><groundTex asset="5-0-0-0"/></terrain>
    <mission goal="timeLimit" time="-1e300" complete="game"/></level>
  <level editorID="Level003" price="2147483647" bonus="-1"><terrain><groundTex asset="6-0-0-0"/></terrain>
    <mission goal="completeCrates" time="nan"/></level>
</levels>)";

// An objects file whose numbers sit at the ends of their range: sizes, health, damage, speeds,
// lives, points, times, renderer sheets and colours.
const char* const kObjectsExtremes = R"(<objects>
  <player sizeX="2147483647" sizeY="1" maxHealth="3e38" damage="1e300" initLifes="-2147483648"
          lifePoints="1" speedFactorX="1e30" speedFactorY="-1e30">
    <renderer name="animatedSprite" type="normal" texSplittX="2147483647" texSplittY="2147483647">
      <shape type="2" shotSpeed="1e38" shotX="1e30"><anim name="move" texSplittX="65536"/></shape>
    </renderer>
    <logic name="player"><shape type="2" neutral="boost"/></logic>
  </player>
  <object editorID="3" name="Coin" sizeX="2147483647" sizeY="2147483647" maxHealth="1e38" damage="-1e38">
    <objdata><shape type="0" collAction="destroy" points="2147483647" health="2147483647"
                    maxHealth="-2147483648" damage="2147483647" bounceFc="1e30" moveSpeed="1e38"
                    respawnTime="-1e30" deadTime="1e38"/></objdata>
    <renderer name="quad3d_textrans"><quad type="0" minx="-1e30" maxx="1e30" texmoveU="1e30"/></renderer>
  </object>
  <object editorID="4" name="ExtraLife" sizeX="0" sizeY="0">
    <objdata><shape type="0" collAction="destroy" points="-2147483648" health="-2147483648"/></objdata>
  </object>
  <object editorID="9" name="Boost" sizeX="64" sizeY="64">
    <objdata><shape type="0" collAction="boost" collActionShot="destroy"/></objdata>
    <logic name="boost"><shape speedAdd="1e38" speedSet="-1e38" speedAngle="1e30"/></logic>
  </object>
  <object editorID="11" name="Bumper" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="bumper" bounceFc="-1e38" points="2147483647" health="2147483647"/></objdata>
  </object>
  <object editorID="6" name="Special" sizeX="16" sizeY="16">
    <objdata><shape type="0" collAction="destroy"/></objdata>
    <logic name="special"><shape specialfor="2" duration="1e38" feigndead="1e38"/></logic>
  </object>
  <object editorID="7" name="Ice" sizeX="32" sizeY="32">
    <objdata><shape type="0" collAction="slippery"/></objdata>
    <logic name="floorchange"><shape type="0" friction="-1e38" control="1e38"/></logic>
  </object>
  <object editorID="32" name="Enemy" sizeX="32" sizeY="32" maxHealth="1e38" damage="1e38">
    <objdata><shape type="0" collAction="violence" moveSpeed="1e38" respawnTime="0" deadTime="-1"/></objdata>
    <renderer name="line3d_electric"><line segment="2147483647" width="-2147483648" a="-1" amplitude="1e38"/></renderer>
  </object>
</objects>)";

} // namespace

// Exits with 2 on a wrong argument count, 1 if any seed could not be written or copied, and 0
// otherwise. Every seed is still attempted after a failure, because each result is folded into ok
// with &=.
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
    // The untouched default store, written byte for byte from memory, so the struct's layout as
    // compiled is what the reader gets, and any change to ProfileStore's fields changes these
    // seeds too.
    ok &= Write(saves + "/profile-empty.bin", &store, sizeof store);
    // Names go into slots 1 and 3 only, leaving slots 0 and 2 at their defaults between named
    // ones; slot 1 then gets a score and half energy.
    store.SetName(1, u"Ada", "");
    store.SetName(3, u"k82opn", "");
    store.slots[1].score = 1200;
    store.slots[1].energy = 0.5f;
    ok &= Write(saves + "/profile.bin", &store, sizeof store);
    // Only the first 100 bytes of the same store, a save cut off part way.
    ok &= Write(saves + "/profile-short.bin", &store, 100);
    Options options;
    ok &= Write(saves + "/options.bin", &options, sizeof options);
    HighscoreTable table;
    table.Insert(5000, u"Wren", "");
    table.Insert(100, u"Pip", "");
    // The table image is taken from the names member onward for kImageSize bytes, after two
    // entries have been inserted.
    ok &= Write(saves + "/highscores.bin", table.names, HighscoreTable::kImageSize);
    // One byte short of a whole image, the smallest possible cut.
    ok &= Write(saves + "/highscores-short.bin", table.names, HighscoreTable::kImageSize - 1);

    // Counts at the ends of their range in every slot.
    ProfileStore extremes;
    // Even slots get the largest int32 values and odd slots the smallest. Slot 0 has coins, score
    // and lives of 2147483647 and energy 3.0e38f. Slot 1 has -2147483648 and -3.0e38f. Both level
    // counters are int32 max in every slot.
    for (int slot = 0; slot < ProfileStore::kSlotCount; ++slot) {
        // Every slot gets the same name, so the names repeat across all slots.
        extremes.SetName(slot, u"Max", "");
        ProfileSlot& s = extremes.slots[slot];
        const bool top = slot % 2 == 0;
        s.coins = top ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
        s.score = s.coins;
        s.lives = s.coins;
        s.highestLevel = std::numeric_limits<std::int32_t>::max();
        s.currentLevel = std::numeric_limits<std::int32_t>::max();
        // 3.0e38 lies just under the largest float, about 3.4e38, so the energy stays finite in
        // both signs.
        s.energy = top ? 3.0e38f : -3.0e38f;
    }
    ok &= Write(saves + "/profile-extremes.bin", &extremes, sizeof extremes);

    // The four text seeds, small and extremes, each written into the folder of the fuzzer that
    // reads that file type.
    ok &= WriteText(levels + "/levels-small.xml", kLevels);
    ok &= WriteText(objects + "/objects-small.xml", kObjects);
    ok &= WriteText(levels + "/levels-extremes.xml", kLevelsExtremes);
    ok &= WriteText(objects + "/objects-extremes.xml", kObjectsExtremes);
    // The error_code overload keeps a failed copy from throwing and returns false instead, which
    // clears ok. The same ec is reused because only the result is read.
    std::error_code ec;
    // Without overwrite_existing, copy_file fails when the destination exists, so a second run
    // into a filled corpus folder would report failure.
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    ok &= std::filesystem::copy_file(argv[4], levels + "/levels-demo.xml", overwrite, ec);
    ok &= std::filesystem::copy_file(argv[5], objects + "/objects-demo.xml", overwrite, ec);
    // A single summary line: failed writes already printed their path, while failed copies print
    // only this.
    if (!ok) {
        std::fprintf(stderr, "fuzz_game_seed_gen: some seeds could not be written\n");
    }
    return ok ? 0 : 1;
}
