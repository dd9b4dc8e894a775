// Every page and control name the game's code looks up is in the demo's "menu.xml": the sources
// of the game, the shell and the menu system are read and each string literal that names a control
// ("id_...") or a page is looked for among the names menu.xml gives (a "%d" in a literal stands for
// a number, and at least one numbered name must be there). A name written into the code and
// forgotten in menu.xml, or renamed in one of them only, fails here instead of doing nothing in
// the game.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The source without its comments (string literals kept whole).
std::string WithoutComments(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            const std::size_t start = i++;
            while (i < text.size() && text[i] != '"') {
                i += text[i] == '\\' ? 2 : 1;
            }
            out += text.substr(start, i - start + 1);
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) {
                break;
            }
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i);
            if (i == std::string::npos) {
                break;
            }
            ++i;
        } else if (text[i] == '\'') {
            // A character literal: '"' must not open a string.
            const std::size_t end = text.find('\'', i + (text[i + 1] == '\\' ? 3 : 2));
            out += text.substr(i, end - i + 1);
            i = end;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A name as the code writes it, as a pattern of the names it can become.
std::regex Pattern(const std::string& literal) {
    std::string pattern;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal.compare(i, 2, "%d") == 0) {
            pattern += "[0-9]+";
            ++i;
        } else {
            pattern += literal[i];
        }
    }
    return std::regex(pattern);
}

// The "id_..." names of the elements under node, at any depth.
void CollectControls(xmlNodePtr node, std::set<std::string>& controls) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        xmlChar* id = xmlGetProp(node, BAD_CAST "name");
        if (id != nullptr && std::strncmp(reinterpret_cast<char*>(id), "id_", 3) == 0) {
            controls.insert(reinterpret_cast<char*>(id));
        }
        xmlFree(id);
        CollectControls(node->children, controls);
    }
}

TEST(MenuIdsInCode, EveryPageAndControlTheCodeNamesIsInMenuXml) {
    const fs::path source = fs::path(KB_CONTENT_DIR).parent_path();
    xmlDocPtr doc = xmlReadFile((source / "content/menus/menu.xml").c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    std::set<std::string> pages;
    std::set<std::string> controls;
    for (xmlNodePtr menu = xmlDocGetRootElement(doc)->children; menu != nullptr; menu = menu->next) {
        if (menu->type != XML_ELEMENT_NODE) {
            continue;
        }
        xmlChar* name = xmlGetProp(menu, BAD_CAST "name");
        if (name != nullptr) {
            pages.insert(reinterpret_cast<char*>(name));
        }
        xmlFree(name);
        CollectControls(menu->children, controls);
    }
    xmlFreeDoc(doc);
    ASSERT_GT(pages.size(), 5u);
    ASSERT_GT(controls.size(), 20u);

    // Literals that name a control, and literals that name a page.
    const std::regex control("\"(id_[A-Za-z0-9_%]+)\"");
    const std::regex page("\"([a-z]+_menu|level_load|on_[a-z]+|ingame_[a-z]+|tut_[a-z%_]*%d)\"");
    int names = 0;
    for (const char* folder : {"game", "app", "menus"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string code = WithoutComments(text.str());
            for (const auto& [kind, pattern, known] :
                 {std::tuple{"control", &control, &controls}, std::tuple{"page", &page, &pages}}) {
                for (std::sregex_iterator it(code.begin(), code.end(), *pattern), end; it != end; ++it) {
                    const std::string literal = (*it)[1];
                    const std::regex names_it = Pattern(literal);
                    bool found = false;
                    for (const std::string& name : *known) {
                        found = found || std::regex_match(name, names_it);
                    }
                    ++names;
                    EXPECT_TRUE(found) << entry.path().filename().string() << " names the " << kind << " \""
                                       << literal << "\", which menu.xml lacks";
                }
            }
        }
    }
    EXPECT_GT(names, 50) << "the sources name fewer pages and controls than the game has";
}

} // namespace
