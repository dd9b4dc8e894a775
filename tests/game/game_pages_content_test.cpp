// The game's "menu.xml" holds every page and control the session and its two page objects look up
// by name, with the element the heads-up display's life bar is cut from; every picture and sound
// it names is an entry of the built demo archive.

#include "core/asset.h"
#include "core/crc32.h"
#include "menus/menu_description.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A page's name and the control ids the test expects on it; both are turned into CRC values before
// any lookup, because the store finds pages and compares item ids only by those hashes.
struct Page {
    std::string name;
    std::vector<std::string> controls;
};

// Builds prefix + n + suffix for each n from first to last inclusive, so ("id_profile", 0, 4,
// "_select") gives five names, id_profile0_select to id_profile4_select; a last below first gives
// an empty list.
std::vector<std::string> Numbered(const std::string& prefix, int first, int last,
                                  const std::string& suffix = "") {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        names.push_back(prefix + std::to_string(n) + suffix);
    }
    return names;
}

// Concatenates the lists in the order given and keeps duplicates, so a page's expected controls
// can mix numbered runs with single names.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A missing page stops the test through ASSERT, while a missing control is only an EXPECT, so
// every absent control of a page that exists is reported in one run.
TEST(GamePagesContent, EveryPageAndControlTheGameLooksUpIsThere) {
    menusystem::MenuDescriptionStore store;
    const std::string path = std::string(KB_CONTENT_DIR) + "/menus/menu.xml";
    // The file is parsed with no encoding override and no parser options before the store reads
    // the resulting document.
    ASSERT_TRUE(store.Load(xmlReadFile(path.c_str(), nullptr, 0))) << path;
    const std::vector<Page> pages = {
        {"level_load", {"id_bar"}},
        {"profiles_menu", Join({Numbered("id_text", 0, 4),
                                Numbered("id_profile", 0, 4, "_select"),
                                Numbered("id_profile", 0, 4, "_delete"),
                                {"id_back"}})},
        {"main_menu", {"id_quit", "id_game1", "id_continue", "id_profile", "id_options", "id_highscore"}},
        {"on_newgame", {"id_continue", "id_cancel"}},
        {"options_menu", {"id_slider0", "id_slider1", "id_fullscreen", "id_window", "id_credits", "id_back"}},
        {"credits_menu", {"id_back_cr"}},
        {"highscore_menu", Join({Numbered("id_name", 0, 9), Numbered("id_point", 0, 9), {"id_back"}})},
        {"level_menu", Join({Numbered("id_start", 1, 10),
                             Numbered("id_figur", 1, 6),
                             {"id_start", "id_back", "id_leveldisplay", "id_difficulty", "id_price",
                              "id_coins", "id_score", "id_gsaved"}})},
        {"ingame_menu", Join({Numbered("id_lvstart_", 0, 3),
                              Numbered("id_vpoints", 0, 4),
                              Numbered("id_char", 0, 5),
                              Numbered("id_figur", 1, 6),
                              {"id_leveldisplay", "id_livebar", "id_winner", "id_stcompl", "id_gsaved",
                               "id_lvcompl", "id_gameover", "id_timer", "id_sptfig", "id_gpaused",
                               "id_extralife", "id_sptimer", "id_coins", "id_score", "id_lives"}})},
        {"ingame_pause", {"id_continue", "id_quit"}},
        {"tut_0_0", {"id_start", "id_next"}},
        {"tut_0_1", {"id_start"}},
        {"tut_help_1", {"id_start", "id_next"}},
        {"tut_help_2", {"id_start", "id_next"}},
        {"tut_help_3", {"id_start"}},
    };
    for (const Page& page : pages) {
        const menusystem::MenuDescription* description = store.Find(core::Crc32String(page.name.c_str()));
        ASSERT_NE(description, nullptr) << page.name;
        for (const std::string& control : page.controls) {
            bool found = false;
            // A linear scan over the page's items; once found is true it stays true, so the loop
            // needs no early exit.
            for (const auto& item : description->items) {
                found = found || item->id == core::Crc32String(control.c_str());
            }
            EXPECT_TRUE(found) << page.name << ": " << control;
        }
    }
    // The life bar is cut from its element "livebar"; the last help page only closes.
    const menusystem::MenuDescription* hud = store.Find(core::Crc32String("ingame_menu"));
    // The life bar is an element, looked up with FindElement by "livebar", which is a different
    // name from the control "id_livebar" checked above.
    EXPECT_NE(hud->FindElement(core::Crc32String("livebar")), nullptr);
    // No item of the last help page may carry "id_next", so "id_start" is the only way off it, as
    // the session test also expects.
    for (const auto& item : store.Find(core::Crc32String("tut_help_3"))->items) {
        EXPECT_NE(item->id, core::Crc32String("id_next"));
    }
}

// Every attribute value that names an archive entry, with where it stands.
void CollectEntryNames(xmlNodePtr node, std::vector<std::string>& names) {
    // Walks this node and its siblings, recursing into each element's children, so the names come
    // out in document order; text and comment nodes are skipped.
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
            const char* name = reinterpret_cast<const char*>(attribute->name);
            // Only these four attributes are taken as archive entry names; any other attribute is
            // ignored, even if its value looks like a file name.
            if (std::strcmp(name, "texture") != 0 && std::strcmp(name, "soundclick") != 0 &&
                std::strcmp(name, "soundover") != 0 && std::strcmp(name, "menusound") != 0) {
                continue;
            }
            // The attribute's text children are joined into one newly allocated string with
            // entities substituted, and it is released with xmlFree below; null or empty values
            // add no name.
            xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
            if (value != nullptr && *value != 0) {
                names.emplace_back(reinterpret_cast<const char*>(value));
            }
            xmlFree(value);
        }
        CollectEntryNames(node->children, names);
    }
}

// The test is skipped when KB_BIN_DIR is not set, because the archive only exists in a built tree;
// if it is set, the archive file must exist.
TEST(GamePagesContent, EveryPictureAndSoundIsInTheArchive) {
    const char* bin = std::getenv("KB_BIN_DIR");
    if (bin == nullptr) {
        GTEST_SKIP() << "needs KB_BIN_DIR";
    }
    const std::string archive = std::string(bin) + "/demo.ast";
    ASSERT_TRUE(std::filesystem::exists(archive)) << archive;
    core::AssetSystemInit("kestrabol", archive.c_str(), 0, 0, 0);
    const std::string path = std::string(KB_CONTENT_DIR) + "/menus/menu.xml";
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, 0);
    ASSERT_NE(document, nullptr) << path;
    std::vector<std::string> names;
    CollectEntryNames(xmlDocGetRootElement(document), names);
    // The names were copied into std::string before this point, so freeing the document leaves
    // them intact.
    xmlFreeDoc(document);
    // Requiring more than 100 names stops the loop below from passing vacuously if the walk finds
    // nothing, for example after the attributes are renamed.
    EXPECT_GT(names.size(), 100u);
    for (const std::string& name : names) {
        core::Guid guid;
        EXPECT_TRUE(core::AssetFindByName(name.c_str(), &guid)) << name;
    }
    // The options page's test sample, found by its name.
    core::Guid sample;
    EXPECT_TRUE(core::AssetFindByName("pickup-money-1.wav", &sample));
    core::AssetSystemShutdown();
}

} // namespace
