// The game's "menu.xml" holds every page and control the session and its two page objects look up
// by name, with the element the heads-up display's life bar is cut from.

#include "core/crc32.h"
#include "menus/menu_description.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>
#include <vector>

namespace {

struct Page {
    std::string name;
    std::vector<std::string> controls;
};

std::vector<std::string> Numbered(const std::string& prefix, int first, int last,
                                  const std::string& suffix = "") {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n) {
        names.push_back(prefix + std::to_string(n) + suffix);
    }
    return names;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(GamePagesContent, EveryPageAndControlTheGameLooksUpIsThere) {
    menusystem::MenuDescriptionStore store;
    const std::string path = std::string(KB_CONTENT_DIR) + "/menus/menu.xml";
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
            for (const auto& item : description->items) {
                found = found || item->id == core::Crc32String(control.c_str());
            }
            EXPECT_TRUE(found) << page.name << ": " << control;
        }
    }
    // The life bar is cut from its element "livebar"; the last help page only closes.
    const menusystem::MenuDescription* hud = store.Find(core::Crc32String("ingame_menu"));
    EXPECT_NE(hud->FindElement(core::Crc32String("livebar")), nullptr);
    for (const auto& item : store.Find(core::Crc32String("tut_help_3"))->items) {
        EXPECT_NE(item->id, core::Crc32String("id_next"));
    }
}

} // namespace
