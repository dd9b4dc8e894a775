// The demo levels as the build compiled them from their Tiled maps: each level of levels.xml has
// its file, loads with the demo objects.xml without an error, and the Tiled object types agree
// with objects.xml.

#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/object_database.h"
#include "game/objects/player.h"
#include "game_test_support.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using namespace game::ingame::objects;

// Checks the compiled demo levels against the installed data and against the Tiled object types.
// SetUp skips the tests when KB_BIN_DIR is unset and otherwise keeps it in bin_, and folder_ is a
// temporary folder. The first test copies the levels folder and objects.xml into folder_ before
// loading each level by its database name, then searches the trace for "#err". The second reads
// objecttypes.xml from the content folder with libxml2 and matches each type's editorID default
// against objects.xml in both directions.
class DemoLevels : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (bin == nullptr) {
            GTEST_SKIP() << "needs KB_BIN_DIR";
        }
        bin_ = bin;
    }

    gametest::TempFolder folder_;
    std::string bin_;
};

TEST_F(DemoLevels, EveryLevelOfTheDatabaseLoadsWithoutAnError) {
    LevelDatabase db;
    ASSERT_TRUE(db.Load((bin_ + "/levels.xml").c_str()));
    std::filesystem::copy(bin_ + "/levels", folder_.File("levels"));
    std::filesystem::copy_file(bin_ + "/objects.xml", folder_.File("objects.xml"));
    ASSERT_GT(db.GetLevelCount(), 0);
    for (int i = 0; i < db.GetLevelCount(); ++i) {
        const std::string name = LevelDatabase::LevelName(i);
        std::unique_ptr<Level> level(Level::Load(name, db.FindLevel(i), nullptr));
        ASSERT_NE(level, nullptr) << name;
        EXPECT_FALSE(level->objects.empty()) << name;
        // A positive x shows that the player was placed somewhere other than x 0.
        EXPECT_GT(level->player->position.x, 0.0f) << name;
    }
    // Only traced lines containing "#err" fail the test; other trace text is allowed.
    EXPECT_EQ(folder_.TraceText().find("#err"), std::string::npos) << folder_.TraceText();
}

TEST_F(DemoLevels, TheTiledObjectTypesAreTheKindsOfObjectsXml) {
    ObjectDatabase objects;
    LoadObjectsXml(objects, (bin_ + "/objects.xml").c_str());
    xmlDocPtr types = xmlReadFile(KB_CONTENT_DIR "/levels/objecttypes.xml", nullptr, 0);
    ASSERT_NE(types, nullptr);
    std::map<std::string, int> byName;
    for (xmlNodePtr type = xmlDocGetRootElement(types)->children; type != nullptr; type = type->next) {
        if (type->type != XML_ELEMENT_NODE) {
            continue;
        }
        xmlChar* name = xmlGetProp(type, BAD_CAST "name");
        // A type with no editorID property keeps -1; Start is expected to be such a type.
        int editorID = -1;
        for (xmlNodePtr property = type->children; property != nullptr; property = property->next) {
            xmlChar* which = xmlGetProp(property, BAD_CAST "name");
            // The property name is checked for null before comparing, and xmlFree is called on it
            // either way.
            if (which != nullptr && std::string(reinterpret_cast<char*>(which)) == "editorID") {
                xmlChar* value = xmlGetProp(property, BAD_CAST "default");
                editorID = std::atoi(reinterpret_cast<char*>(value));
                xmlFree(value);
            }
            xmlFree(which);
        }
        // std::map's operator[] lets a repeated type name overwrite the earlier entry, so the last
        // one wins.
        byName[reinterpret_cast<char*>(name)] = editorID;
        xmlFree(name);
    }
    xmlFreeDoc(types);
    // at throws if objecttypes.xml has no Start type, which fails the test.
    EXPECT_EQ(byName.at("Start"), -1);
    std::set<int> typed;
    // Each type other than Start must name a kind objects.xml defines; typed collects these IDs
    // for the reverse check below.
    for (const auto& [name, editorID] : byName) {
        if (name != "Start") {
            EXPECT_NE(FindObjectDataOrNull(objects, editorID), nullptr) << name << " " << editorID;
            typed.insert(editorID);
        }
    }
    // In the reverse direction, each kind in objects.xml must be placed by at least one Tiled
    // type.
    for (const auto& [editorID, data] : objects.objects) {
        EXPECT_EQ(typed.count(editorID), 1u)
            << "no Tiled type places " << data->name << " (" << editorID << ")";
    }
}

} // namespace
