// The demo's objects.xml under the game camera on the OpenGL device, with the demo archive's
// pictures, ground and wall textures and effects:
// - every object kind (and the stage-two variants, a memory stone showing its symbol, a thrown
//   switch) standing on a flat jungle level with the player's craft and an enemy, each drawn
//   where its picture puts it and no larger (objects_every_kind.png, compared with
//   objects_ground_only.png, the same level without its objects);
// - every particle effect objects.xml attaches, at the scale it gives, as a small effect about
//   its spot (objects_effects.png).
// A picture the archive does not hold would show as the engine's magenta stand-in.

#include "core/asset.h"
#include "game/level.h"
#include "game/objects/deko_memory.h"
#include "game/objects/enemy_respawn.h"
#include "game/objects/object_database.h"
#include "game/objects/player.h"
#include "level_fixture.h"
#include "pixel_frame.h"
#include "render/particle_effect.h"
#include "render/particle_system.h"
#include "render/render_device.h"
#include "tools/lib/ast_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <tuple>

namespace {

using gametest::Object;
using gametest::ScreenRect;
using renderengine::render::Vec3;

constexpr std::uint32_t kWidth = 960;
constexpr std::uint32_t kHeight = 720;

// The demo objects.xml with every asset name written as the Guid the archive gives that name,
// so that a picture the archive lacks still has a Guid (and shows as the magenta stand-in).
std::string ObjectsXmlWithGuids(const std::string& path) {
    const std::vector<std::uint8_t> bytes = gametest::ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    static const std::regex name("=\"((tex|fx|sfx)/[^\"]+#)\"");
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it) {
        const core::Guid guid = tools::GuidFromName((*it)[1].str());
        char written[64];
        std::snprintf(written, sizeof(written), "=\"%08x-%08x-%08x-%08x\"", guid.w[0], guid.w[1], guid.w[2],
                      guid.w[3]);
        out += text.substr(last, static_cast<std::size_t>(it->position()) - last) + written;
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

// A flat level of the jungle's ground and walls, big enough for four rows of eight things.
struct DemoLevelRig {
    DemoLevelRig() : rig(false, kWidth, kHeight), record(gametest::MakeLevelRecord()) {
        const char* bin = std::getenv("KB_BIN_DIR");
        objectsXml = ObjectsXmlWithGuids(std::string(bin) + "/objects.xml");
        record.groundTex = {tools::GuidFromName("tex/ground_jungle1#")};
        record.wall = tools::GuidFromName("tex/wall_jungle#");
        file = MakeFlatLevelFile(kCells, kCells);
    }

    static constexpr std::int16_t kCells = 30;
    gametest::TempFolder folder;
    gametest::TestDevice rig;
    LevelRecord record;
    std::string objectsXml;
    LevelFile file;
};

// The things are laid out in rows across the screen (cell x + z the same) from the flat ones at
// the front to the tall ones at the back, so that none hides another.
Vec3 Place(int row, int column) {
    const int sum = 16 + 8 * row;
    const int difference = -14 + 4 * column;
    return {static_cast<float>((sum + difference) / 2 * 32 + 16), 0.0f,
            static_cast<float>((sum - difference) / 2 * 32 + 16)};
}

const Vec3 kCentre{14 * 32 + 16, 0.0f, 14 * 32 + 16};

// Where a thing may draw, in screen pixels from its ground point (left, top, right, bottom):
// its picture's frame placed by its centre, the cell diamond of a floor.
struct Kind {
    std::uint8_t editorID;
    std::uint8_t variant;
    const char* name;
    ScreenRect allowed;
    int minWidth;
    int minHeight;
};

constexpr ScreenRect Frame(int width, int height, int cx, int cy) {
    return {-cx, -cy, width - cx, height - cy};
}
constexpr ScreenRect kCell{-23, -12, 23, 12};
constexpr ScreenRect kPickup = Frame(32, 32, 16, 24);

// editorID 0: the player's start; 0xFF: a memory stone showing its layer; 0xFE: a thrown switch.
const Kind kRows[4][8] = {
    {{7, 0, "slippery", kCell, 40, 20},
     {8, 0, "sticky", kCell, 40, 20},
     {9, 1, "boost", kCell, 40, 20},
     {10, 0, "one-way", kCell, 40, 20},
     {12, 0, "stopper", Frame(64, 32, 32, 16), 40, 20},
     {2, 0, "flower", Frame(32, 32, 16, 16), 16, 8},
     {16, 0, "crate goal", Frame(64, 32, 32, 16), 40, 20},
     {22, 0, "teleporter target", Frame(64, 32, 32, 16), 30, 14}},
    {{3, 0, "coin", kPickup, 12, 18},
     {4, 0, "extra life", kPickup, 12, 18},
     {5, 0, "health", kPickup, 12, 18},
     {6, 2, "special", kPickup, 12, 18},
     {19, 0, "barrier", {-16, -30, 16, 8}, 20, 12},
     {20, 0, "switch", Frame(64, 64, 32, 40), 20, 14},
     {21, 0, "teleporter", Frame(64, 64, 32, 40), 30, 16},
     {2, 1, "anemone", Frame(32, 32, 16, 16), 16, 8}},
    {{13, 0, "memory stone", Frame(64, 64, 32, 44), 24, 36},
     {0xFF, 1, "memory stone showing its symbol", Frame(64, 64, 32, 44), 24, 36},
     {15, 0, "crate", Frame(64, 64, 32, 44), 36, 40},
     {18, 0, "breakable", Frame(64, 64, 32, 44), 36, 36},
     {24, 0, "hedge", Frame(64, 64, 32, 40), 36, 20},
     {24, 1, "reef rock", Frame(64, 64, 32, 40), 36, 20},
     {11, 0, "bumper", Frame(64, 64, 32, 40), 24, 30},
     {0xFE, 0, "thrown switch", Frame(64, 64, 32, 40), 20, 14}},
    {{1, 0, "tree", Frame(64, 128, 32, 118), 40, 100},
     {1, 1, "coral", Frame(64, 128, 32, 118), 40, 80},
     {14, 0, "level end", Frame(64, 64, 32, 48), 30, 40},
     {23, 0, "wall", {-24, -70, 24, 13}, 44, 70},
     {33, 0, "sentry", Frame(64, 64, 32, 40), 24, 36},
     {32, 0, "enemy", Frame(64, 64, 32, 40), 24, 24},
     {0, 0, "craft", Frame(64, 64, 32, 40), 24, 20},
     {0, 0, nullptr, {}, 0, 0}},
};

game::ingame::objects::DekoObject* DekoAt(const Vec3& place) {
    for (game::ingame::objects::DekoObject* deko : game::ingame::objects::DekoList()) {
        if (deko->position.x == place.x && deko->position.z == place.z) {
            return deko;
        }
    }
    return nullptr;
}

int MagentaPixels(const gametest::PixelFrame& frame) {
    int count = 0;
    for (std::uint32_t p : frame.pixels) {
        count += (p & 0xFFFFFFu) == 0xFF00FFu;
    }
    return count;
}

class ObjectPixels : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (!gametest::HasDisplay() || bin == nullptr) {
            GTEST_SKIP() << "needs an X display and KB_BIN_DIR";
        }
        setenv("LP_NUM_THREADS", "0", 0);
        core::AssetSystemInit("kestrabol", (std::string(bin) + "/*.ast").c_str(), 0, 0, 0);
        started_ = true;
    }
    void TearDown() override {
        if (started_) {
            core::AssetSystemShutdown();
        }
    }

    bool started_ = false;
};

TEST_F(ObjectPixels, EveryKindStandsWhereItsPictureSays) {
    DemoLevelRig demo;
    gametest::PixelFrame groundOnly(demo.rig.device, kWidth, kHeight);
    {
        // The craft starts off the screen here.
        LevelFile empty = demo.file;
        empty.startX = 29 * 32 + 16;
        empty.startZ = 16;
        std::unique_ptr<Level> level =
            gametest::BuildLevel(demo.folder, empty, &demo.record, demo.rig.device, demo.objectsXml);
        ASSERT_TRUE(groundOnly.Begin(0xFF000000u, kCentre));
        level->Render(0.0);
        ASSERT_TRUE(groundOnly.End("objects_ground_only"));
    }
    LevelFile file = demo.file;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Kind& kind = kRows[row][column];
            const Vec3 place = Place(row, column);
            if (kind.name == nullptr) {
                continue;
            }
            if (kind.editorID == 0) {
                file.startX = static_cast<std::int32_t>(place.x);
                file.startZ = static_cast<std::int32_t>(place.z);
                continue;
            }
            const std::uint8_t editorID = kind.editorID == 0xFF   ? 13
                                          : kind.editorID == 0xFE ? 20
                                                                  : kind.editorID;
            file.objects.push_back(Object(editorID, static_cast<std::int16_t>(place.x),
                                          static_cast<std::int16_t>(place.z), kind.variant));
        }
    }
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    std::unique_ptr<Level> level =
        gametest::BuildLevel(demo.folder, file, &demo.record, demo.rig.device, demo.objectsXml);
    game::ingame::objects::SpawnEnemy(*level->respawnList, 0);
    auto* stone = dynamic_cast<game::ingame::objects::DekoMemory*>(DekoAt(Place(2, 1)));
    ASSERT_NE(stone, nullptr);
    stone->ShowLayer(true);
    game::ingame::objects::DekoObject* thrown = DekoAt(Place(2, 7));
    ASSERT_NE(thrown, nullptr);
    thrown->SetCompleted(true);

    // Drawn without time passing: every picture on its first frame, no effect emitting yet.
    gametest::PixelFrame frame(demo.rig.device, kWidth, kHeight);
    ASSERT_TRUE(frame.Begin(0xFF000000u, kCentre));
    level->Render(0.0);
    ASSERT_TRUE(frame.End("objects_every_kind"));
    EXPECT_EQ(MagentaPixels(frame), 0) << "a picture fell back to the missing-texture colour";

    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 8; ++column) {
            const Kind& kind = kRows[row][column];
            if (kind.name == nullptr) {
                continue;
            }
            int x = 0;
            int y = 0;
            frame.Project(Place(row, column), x, y);
            // A margin round the allowed rectangle catches a picture drawn too large or off its
            // ground point; the slack covers the half pixel of the device's convention.
            constexpr int kMargin = 12;
            constexpr int kSlack = 2;
            const ScreenRect window{x + kind.allowed.left - kMargin, y + kind.allowed.top - kMargin,
                                    x + kind.allowed.right + kMargin, y + kind.allowed.bottom + kMargin};
            const ScreenRect drawn = frame.ChangedRect(groundOnly, window);
            ASSERT_FALSE(drawn.Empty()) << kind.name << " is not drawn";
            EXPECT_GE(drawn.left - x, kind.allowed.left - kSlack) << kind.name;
            EXPECT_GE(drawn.top - y, kind.allowed.top - kSlack) << kind.name;
            EXPECT_LE(drawn.right - x, kind.allowed.right + kSlack) << kind.name;
            EXPECT_LE(drawn.bottom - y, kind.allowed.bottom + kSlack) << kind.name;
            EXPECT_GE(drawn.Width(), kind.minWidth) << kind.name;
            EXPECT_GE(drawn.Height(), kind.minHeight) << kind.name;
        }
    }
    // The stone showing its symbol and the thrown switch differ from their plain twins where the
    // symbol and the button are.
    const struct {
        Vec3 plain, changed;
        int up;
        const char* what;
    } pairs[] = {{Place(2, 0), Place(2, 1), 16, "the memory symbol"},
                 {Place(1, 5), Place(2, 7), 12, "the switch"}};
    for (const auto& pair : pairs) {
        int px = 0, py = 0, cx = 0, cy = 0;
        frame.Project(pair.plain, px, py);
        frame.Project(pair.changed, cx, cy);
        EXPECT_GT(frame.DifferingPixelsFrom(frame, px, py - pair.up, cx, cy - pair.up, 6), 60) << pair.what;
    }

    // Half a second on: the pictures animate, and the steady glows of the stone's symbol and the
    // level end shine in front of their pictures.
    gametest::PixelFrame later(demo.rig.device, kWidth, kHeight);
    for (int step = 0; step < 15; ++step) {
        ASSERT_TRUE(later.Begin(0xFF000000u, kCentre));
        level->Render(1.0 / 30.0);
        ASSERT_TRUE(later.End("objects_every_kind_later"));
    }
    for (const auto& [place, up, what] : {std::tuple{Place(2, 1), 32, "the symbol's glow"},
                                          std::tuple{Place(3, 2), 30, "the level end's glow"}}) {
        int x = 0, y = 0;
        later.Project(place, x, y);
        EXPECT_GT(later.DifferingPixelsFrom(frame, x, y - up, x, y - up, 4), 20) << what;
    }
    level.reset();
}

// Mean channel difference between a window of `a` and the same window of `b` moved by (dx, dy).
double ShiftError(const gametest::PixelFrame& a, const gametest::PixelFrame& b, int x, int y, int dx,
                  int dy) {
    double sum = 0.0;
    int count = 0;
    for (int v = -4; v <= 4; ++v) {
        for (int u = -10; u <= 10; ++u) {
            const std::uint32_t p = a.Pixel(x + u, y + v);
            const std::uint32_t q = b.Pixel(x + u + dx, y + v + dy);
            for (int shift : {16, 8, 0}) {
                sum +=
                    std::abs(static_cast<int>((p >> shift) & 0xFFu) - static_cast<int>((q >> shift) & 0xFFu));
            }
            ++count;
        }
    }
    return sum / count;
}

// The boost and one-way floors of the four directions: their pictures move the way they push
// (variant k pushes along (sin 90k, 0, cos 90k)).
TEST_F(ObjectPixels, FloorArrowsMoveTheWayTheFloorPushes) {
    DemoLevelRig demo;
    LevelFile file = demo.file;
    file.startX = 29 * 32 + 16;
    file.startZ = 16;
    for (int column = 0; column < 8; ++column) {
        const Vec3 place = Place(1, column);
        file.objects.push_back(Object(column < 4 ? 9 : 10, static_cast<std::int16_t>(place.x),
                                      static_cast<std::int16_t>(place.z),
                                      static_cast<std::uint8_t>(column % 4)));
    }
    file.objectCount = static_cast<std::int32_t>(file.objects.size());
    std::unique_ptr<Level> level =
        gametest::BuildLevel(demo.folder, file, &demo.record, demo.rig.device, demo.objectsXml);
    gametest::PixelFrame before(demo.rig.device, kWidth, kHeight);
    ASSERT_TRUE(before.Begin(0xFF000000u, kCentre));
    level->Render(0.0);
    ASSERT_TRUE(before.End("objects_floors"));
    // An eighth of a second: the boost picture moves 4 units, the one-way picture 2 (less than half
    // the spacing of their arrows, so the move cannot be mistaken for one the other way).
    gametest::PixelFrame after(demo.rig.device, kWidth, kHeight);
    ASSERT_TRUE(after.Begin(0xFF000000u, kCentre));
    level->Render(0.125);
    ASSERT_TRUE(after.End("objects_floors_later"));
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(testing::Message() << (column < 4 ? "boost" : "one-way") << " variant " << column % 4);
        int x = 0;
        int y = 0;
        before.Project(Place(1, column), x, y);
        const float angle = 1.5707964f * static_cast<float>(column % 4);
        const float dx = std::round(std::sin(angle));
        const float dz = std::round(std::cos(angle));
        // The push direction on screen, in whole pixels (y down).
        const int sx = dx - dz > 0.0f ? 1 : dx - dz < 0.0f ? -1 : 0;
        const int sy = dx + dz > 0.0f ? -1 : dx + dz < 0.0f ? 1 : 0;
        const double along = ShiftError(before, after, x, y, sx, sy);
        const double against = ShiftError(before, after, x, y, -sx, -sy);
        EXPECT_LT(along, against * 0.75) << "along " << along << ", against " << against;
    }
    level.reset();
}

// Every particle attachment of objects.xml, by asset, scale, whether it follows its object and
// its height.
using Attachment = std::tuple<std::array<std::uint32_t, 4>, float, std::uint8_t, float>;

void CollectAttachments(const std::vector<game::ingame::objects::ParticleAttachment>& list,
                        std::set<Attachment>& out) {
    for (const auto& attachment : list) {
        if (!attachment.asset.IsNull()) {
            const core::Guid& g = attachment.asset;
            out.insert(
                {{g.w[0], g.w[1], g.w[2], g.w[3]}, attachment.scale, attachment.fixpos, attachment.offset.y});
        }
    }
}

core::Guid AssetOf(const Attachment& attachment) {
    const auto& w = std::get<0>(attachment);
    return core::Guid{{w[0], w[1], w[2], w[3]}};
}

std::set<Attachment> AttachmentsOf(const game::ingame::objects::ObjectDatabase& db) {
    std::set<Attachment> out;
    std::vector<const game::ingame::objects::ObjectData*> all{db.player.get()};
    for (const auto& entry : db.objects) {
        all.push_back(entry.second.get());
    }
    for (const auto* data : all) {
        for (const auto& renderer : data->rendererData) {
            for (const auto& list : renderer->shapes) {
                for (const auto& shape : list) {
                    CollectAttachments(shape.attachments, out);
                    for (const auto& anim : shape.animations) {
                        CollectAttachments(anim.attachments, out);
                    }
                }
            }
        }
    }
    for (const auto& logic : db.player->logicData) {
        for (const auto& list : logic->lists) {
            for (const auto& shape : list) {
                if (shape->kind == game::ingame::objects::kLogicShapePlayer) {
                    CollectAttachments(
                        static_cast<const game::ingame::objects::PlayerLogicShape&>(*shape).particles, out);
                }
            }
        }
    }
    return out;
}

std::string EffectName(const core::Guid& guid) {
    for (const char* name :
         {"fx/burst#", "fx/glow#", "fx/trail#", "fx/hit#", "fx/sparkle#", "fx/teleport#"}) {
        if (tools::GuidFromName(name) == guid) {
            return name;
        }
    }
    return "an effect";
}

TEST_F(ObjectPixels, EveryEffectIsASmallEffectAboutItsSpot) {
    DemoLevelRig demo;
    LevelFile empty = demo.file;
    empty.startX = 29 * 32 + 16;
    empty.startZ = 16;
    std::unique_ptr<Level> level =
        gametest::BuildLevel(demo.folder, empty, &demo.record, demo.rig.device, demo.objectsXml);
    game::ingame::objects::ObjectDatabase db;
    game::ingame::objects::LoadObjectsXml(db, (demo.folder.File("objects.xml")).c_str());
    const std::set<Attachment> attachments = AttachmentsOf(db);
    ASSERT_GE(attachments.size(), 3u);
    ASSERT_LE(attachments.size(), 24u);

    gametest::PixelFrame groundOnly(demo.rig.device, kWidth, kHeight);
    ASSERT_TRUE(groundOnly.Begin(0xFF000000u, kCentre));
    level->Render(0.0);
    ASSERT_TRUE(groundOnly.End("objects_effects_ground"));

    // Each effect as an object starts it: its own size factor, a transform that puts it on its
    // spot, drawn through the queue.
    renderengine::render::RenderDevice* device = demo.rig.device;
    std::vector<std::unique_ptr<renderengine::render::ParticleEffect>> effects;
    std::vector<Vec3> places;
    for (const Attachment& attachment : attachments) {
        const auto i = static_cast<int>(effects.size());
        places.push_back(Place(i / 8, i % 8));
        auto effect = std::make_unique<renderengine::render::ParticleEffect>(device);
        effect->instances = renderengine::render::CreateParticleEffect(
            device->GetParticleSystem(), device, AssetOf(attachment), std::get<2>(attachment) != 0,
            std::get<1>(attachment));
        ASSERT_NE(effect->instances, nullptr);
        effect->assetGuid = AssetOf(attachment);
        effect->offset = {0.0f, std::get<3>(attachment), 0.0f};
        effect->queued = true;
        effect->transform = renderengine::render::Translation(places.back());
        effects.push_back(std::move(effect));
    }
    // Half a second, a burst's whole life; each frame's changes must stay near the effect's
    // spot, and every effect shows. Saved at a fifth of a second, the height of a burst, and at
    // the end.
    gametest::PixelFrame frame(device, kWidth, kHeight);
    std::vector<ScreenRect> reach(effects.size());
    for (int step = 0; step < 15; ++step) {
        ASSERT_TRUE(frame.Begin(0xFF000000u, kCentre));
        level->Render(0.0);
        for (auto& effect : effects) {
            effect->Update(1.0 / 30.0);
            effect->frameTime = 1.0f / 30.0f;
            renderengine::render::QueueParticleEffect(effect.get());
        }
        renderengine::render::RenderQueuedParticleEffects(device);
        ASSERT_TRUE(frame.End(step == 5 ? "objects_effects" : "objects_effects_late"));
        for (std::size_t i = 0; i < effects.size(); ++i) {
            int x = 0;
            int y = 0;
            frame.Project(places[i], x, y);
            // Everything within 40 pixels of the spot sideways, 60 up and 20 down belongs to it.
            const ScreenRect drawn = frame.ChangedRect(groundOnly, {x - 40, y - 60, x + 40, y + 20});
            if (!drawn.Empty()) {
                reach[i] = reach[i].Union({drawn.left - x, drawn.top - y, drawn.right - x, drawn.bottom - y});
            }
        }
    }
    EXPECT_EQ(MagentaPixels(frame), 0) << "a particle texture fell back to the missing-texture colour";
    int i = 0;
    for (const Attachment& attachment : attachments) {
        SCOPED_TRACE(testing::Message() << EffectName(AssetOf(attachment)) << " scale "
                                        << std::get<1>(attachment) << " at place " << i);
        const ScreenRect& r = reach[static_cast<std::size_t>(i)];
        ASSERT_FALSE(r.Empty()) << "draws nothing";
        // Small: within about one cell of its spot, not a blob over its neighbours.
        EXPECT_GE(r.left, -36);
        EXPECT_LE(r.right, 36);
        EXPECT_GE(r.top, -56);
        EXPECT_LE(r.bottom, 16);
        ++i;
    }
    effects.clear();
    level.reset();
}

} // namespace
