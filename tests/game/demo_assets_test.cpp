// The demo content is complete: every archive entry that "levels.xml", "objects.xml" and
// "intro.xml" name is in the archives beside the game with the type its prefix promises, so is
// every picture their particle effects use, the intro's pictures lie beside the game, the level
// selection's stage pictures are there, and every sprite sheet is cut into the frames its picture
// was drawn in, the way its renderer record says.

#include "core/asset.h"
#include "game_test_support.h"
#include "render/particle_asset.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class DemoAssets : public testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (bin == nullptr) {
            GTEST_SKIP() << "needs KB_BIN_DIR";
        }
        bin_ = bin;
        core::AssetSystemInit("kestrabol", (bin_ + "/*.ast").c_str(), 0, 0, 0);
    }
    void TearDown() override {
        for (xmlDocPtr doc : docs_) {
            xmlFreeDoc(doc);
        }
        core::AssetSystemShutdown();
    }

    xmlNodePtr Root(const char* file) {
        xmlDocPtr doc = xmlReadFile((bin_ + "/" + file).c_str(), nullptr, XML_PARSE_NONET);
        EXPECT_NE(doc, nullptr) << file;
        if (doc == nullptr) {
            return nullptr;
        }
        docs_.push_back(doc);
        return xmlDocGetRootElement(doc);
    }

    gametest::TempFolder folder_;
    std::string bin_;
    std::vector<xmlDocPtr> docs_;
};

std::string Attr(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool IsElement(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

void ForEachElement(xmlNodePtr node, const std::function<void(xmlNodePtr)>& visit) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            visit(node);
            ForEachElement(node->children, visit);
        }
    }
}

// Every attribute value written the archive's way: a known prefix, a name, a closing '#'.
std::set<std::string> NamedAssets(xmlNodePtr root) {
    std::set<std::string> names;
    ForEachElement(root, [&](xmlNodePtr element) {
        for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next) {
            const std::string value = Attr(element, reinterpret_cast<const char*>(attr->name));
            for (const char* prefix : {"tex/", "sfx/", "music/", "fx/"}) {
                if (value.rfind(prefix, 0) == 0 && value.size() > std::strlen(prefix) + 1 &&
                    value.back() == '#') {
                    names.insert(value);
                }
            }
        }
    });
    return names;
}

core::AssetType TypeOfPrefix(const std::string& name) {
    static const std::map<std::string, core::AssetType> types = {{"tex", core::kAssetTex},
                                                                 {"sfx", core::kAssetSamp},
                                                                 {"music", core::kAssetMp3},
                                                                 {"fx", core::kAssetPart}};
    return types.at(name.substr(0, name.find('/')));
}

// Width and height of a single-level 'TEX' entry (its header: format, width, height, ...).
bool TextureSize(const core::Guid& guid, std::uint32_t* width, std::uint32_t* height) {
    core::AssetBlock* block = core::assetLoad(guid, core::kAssetTex);
    if (block == nullptr || block->dataSize < 12) {
        return false;
    }
    const std::uint8_t* data = block->Data();
    std::memcpy(width, data + 4, 4);
    std::memcpy(height, data + 8, 4);
    core::AssetFreeBlock(block);
    return true;
}

TEST_F(DemoAssets, EveryAssetTheDataNamesIsInTheArchive) {
    std::set<std::string> names;
    for (const char* file : {"levels.xml", "objects.xml", "intro.xml"}) {
        xmlNodePtr root = Root(file);
        ASSERT_NE(root, nullptr);
        const std::set<std::string> found = NamedAssets(root);
        EXPECT_GT(found.size(), std::strcmp(file, "intro.xml") == 0 ? 0u : 5u) << file;
        names.insert(found.begin(), found.end());
    }
    for (const std::string& name : names) {
        core::Guid guid;
        ASSERT_TRUE(core::AssetFindByName(name.c_str(), &guid)) << name << " is not in any archive";
        EXPECT_EQ(core::AssetGetType(guid), TypeOfPrefix(name)) << name;
    }
    // The pictures the particle effects draw with.
    for (const std::string& name : names) {
        core::Guid guid;
        if (TypeOfPrefix(name) != core::kAssetPart || !core::AssetFindByName(name.c_str(), &guid)) {
            continue;
        }
        core::AssetBlock* block = core::assetLoad(guid, core::kAssetPart);
        ASSERT_NE(block, nullptr) << name;
        renderengine::render::PartEntryView view;
        EXPECT_TRUE(renderengine::render::ParsePartEntry(block->Data(), block->dataSize, view)) << name;
        for (int i = 0; i < view.count; ++i) {
            for (const core::Guid& texture : view.descs[i].textures1) {
                if (!texture.IsNull()) {
                    EXPECT_EQ(core::AssetGetType(texture), core::kAssetTex)
                        << name << " emitter " << i << " draws with a picture the archives lack";
                }
            }
        }
        core::AssetFreeBlock(block);
    }
    // The intro reads its pictures from files beside the game.
    int pictures = 0;
    ForEachElement(Root("intro.xml"), [&](xmlNodePtr element) {
        const std::string texture = Attr(element, "texture");
        if (!texture.empty()) {
            ++pictures;
            EXPECT_TRUE(std::filesystem::is_regular_file(bin_ + "/" + texture)) << texture;
        }
    });
    EXPECT_GT(pictures, 0);
    // The level selection shows menu.xml's picture in the first stage and looks the later stages'
    // pictures up by these names; the first two stages each have their own.
    std::vector<std::vector<std::uint8_t>> stages;
    for (const char* name :
         {"menu/level_bg#", "levelmenu_bg02_jungle.tga", "levelmenu_bg03_underwater.tga"}) {
        core::Guid guid;
        ASSERT_TRUE(core::AssetFindByName(name, &guid)) << name;
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(TextureSize(guid, &width, &height)) << name;
        EXPECT_EQ(width, 1024u);
        EXPECT_EQ(height, 768u);
        core::AssetBlock* block = core::assetLoad(guid, core::kAssetTex);
        ASSERT_NE(block, nullptr) << name;
        stages.emplace_back(block->Data(), block->Data() + block->dataSize);
        core::AssetFreeBlock(block);
    }
    EXPECT_NE(stages[0], stages[1]) << "the second stage shows the first stage's picture";
}

// A texture of an animated sprite with the grid that cuts it: the renderer's texSplittX and
// texSplittY, replaced by a shape's or an animation's own where those give one.
struct Sheet {
    std::string name;
    int columns = 1;
    int rows = 1;
};

int GridAttr(xmlNodePtr node, const char* name, int fallback) {
    const std::string value = Attr(node, name);
    const int n = value.empty() ? 0 : std::atoi(value.c_str());
    return n != 0 ? n : fallback;
}

std::vector<Sheet> SpriteSheets(xmlNodePtr root) {
    std::vector<Sheet> sheets;
    ForEachElement(root, [&](xmlNodePtr renderer) {
        if (!IsElement(renderer, "renderer") || Attr(renderer, "name") != "animatedSprite") {
            return;
        }
        const int columns = GridAttr(renderer, "texSplittX", 1);
        const int rows = GridAttr(renderer, "texSplittY", 1);
        for (xmlNodePtr shape = renderer->children; shape != nullptr; shape = shape->next) {
            if (!IsElement(shape, "shape")) {
                continue;
            }
            const int sc = GridAttr(shape, "texSplittX", columns);
            const int sr = GridAttr(shape, "texSplittY", rows);
            if (!Attr(shape, "asset").empty()) {
                sheets.push_back({Attr(shape, "asset"), sc, sr});
            }
            for (xmlNodePtr anim = shape->children; anim != nullptr; anim = anim->next) {
                if (!IsElement(anim, "anim")) {
                    continue;
                }
                for (xmlNodePtr asset = anim->children; asset != nullptr; asset = asset->next) {
                    if (IsElement(asset, "asset")) {
                        sheets.push_back({Attr(asset, "asset"), GridAttr(anim, "texSplittX", sc),
                                          GridAttr(anim, "texSplittY", sr)});
                    }
                }
            }
        }
    });
    return sheets;
}

// The frames each picture was drawn in, by entry name, from the art generator's list
// (name|file|width|height|format|frames).
std::map<std::string, int> DrawnFrames() {
    std::map<std::string, int> frames;
    std::ifstream in(std::string(KB_CONTENT_BUILD_DIR) + "/art/pictures.list");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t bar = line.rfind('|');
        if (bar != std::string::npos) {
            frames[line.substr(0, line.find('|'))] = std::atoi(line.c_str() + bar + 1);
        }
    }
    return frames;
}

TEST_F(DemoAssets, SpriteSheetsCutIntoTheFramesTheirPicturesHave) {
    xmlNodePtr root = Root("objects.xml");
    ASSERT_NE(root, nullptr);
    const std::vector<Sheet> sheets = SpriteSheets(root);
    ASSERT_GT(sheets.size(), 20u);
    const std::map<std::string, int> drawn = DrawnFrames();
    ASSERT_GT(drawn.size(), 50u);
    for (const Sheet& sheet : sheets) {
        const auto found = drawn.find(sheet.name);
        ASSERT_NE(found, drawn.end()) << sheet.name << " is not a picture of the art generator";
        EXPECT_EQ(sheet.columns * sheet.rows, found->second) << sheet.name;
        core::Guid guid;
        ASSERT_TRUE(core::AssetFindByName(sheet.name.c_str(), &guid)) << sheet.name;
        std::uint32_t width = 0, height = 0;
        ASSERT_TRUE(TextureSize(guid, &width, &height)) << sheet.name;
        EXPECT_EQ(width % static_cast<std::uint32_t>(sheet.columns), 0u)
            << sheet.name << " " << sheet.columns;
        EXPECT_EQ(height % static_cast<std::uint32_t>(sheet.rows), 0u) << sheet.name << " " << sheet.rows;
        EXPECT_GE(width / static_cast<std::uint32_t>(sheet.columns), 16u) << sheet.name;
    }
    // The craft and the walking enemy face 16 ways: one frame a facing.
    for (const Sheet& sheet : sheets) {
        if (sheet.name.rfind("tex/craft_", 0) == 0 || sheet.name == "tex/enemy#") {
            EXPECT_EQ(sheet.columns * sheet.rows, 16) << sheet.name;
        }
    }
}

} // namespace
