// XmlNodeRef over documents parsed from memory, and the attribute value parsers.

#include "asset_test_support.h"
#include "core/asset.h"
#include "core/xml_attr.h"
#include "core/xml_node.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using core::Guid;
using core::XmlNodeRef;

class XmlDoc : public ::testing::Test {
protected:
    // Keeps the document in doc_ so that TearDown can free it. EXPECT is used rather than ASSERT
    // because gtest's ASSERT macros cannot be used in a function that returns a value. On a parse
    // failure the returned handle is null, so the test goes on against the null handle's empty
    // answers.
    XmlNodeRef Parse(const std::string& text) {
        doc_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr, 0);
        EXPECT_NE(doc_, nullptr);
        return XmlNodeRef(doc_ != nullptr ? xmlDocGetRootElement(doc_) : nullptr);
    }
    // Frees only the last document Parse made; tests that parse several times free and clear doc_
    // themselves between parses.
    void TearDown() override {
        if (doc_ != nullptr) {
            xmlFreeDoc(doc_);
        }
    }
    xmlDocPtr doc_ = nullptr;
};

TEST_F(XmlDoc, WalksChildrenSiblingsAndText) {
    // The text is parsed with no options, so the space between the two children stays in the tree
    // as a text node.
    const XmlNodeRef root = Parse("<menu><item>first</item> <empty/></menu>");
    EXPECT_STREQ(root.GetName(), "menu");
    const XmlNodeRef item = root.GetFirstChild();
    EXPECT_TRUE(item.IsElement("item"));
    // Element names compare case-sensitively.
    EXPECT_FALSE(item.IsElement("Item"));
    EXPECT_STREQ(item.GetText(), "first");
    const XmlNodeRef blank = item.GetNext();
    EXPECT_STREQ(blank.GetName(), "text") << "text nodes are siblings too";
    EXPECT_STREQ(blank.GetText(), " ");
    const XmlNodeRef empty = blank.GetNext();
    EXPECT_STREQ(empty.GetText(), "") << "an element without children has no text";
    EXPECT_TRUE(empty.GetNext().IsNull());
    // A default-made handle is null, and every reader on it answers with a null handle or an empty
    // string instead of touching a node.
    const XmlNodeRef null;
    EXPECT_TRUE(null.GetNext().IsNull());
    EXPECT_TRUE(null.GetFirstChild().IsNull());
    EXPECT_TRUE(null.FindAttribute("a").IsNull());
    EXPECT_STREQ(null.GetName(), "");
    EXPECT_STREQ(null.GetText(), "");
    // Assigning a handle to itself through a reference must leave it on the same node.
    XmlNodeRef copy = item;
    const XmlNodeRef& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.Node(), item.Node());
}

TEST_F(XmlDoc, AttributeReaders) {
    const XmlNodeRef e =
        Parse(R"(<e t1="true" t2="yes" t3="True" n2="2" n0="0" neg="-17x" word="abc" f="2.5" s="text"/>)");
    struct BoolCase {
        const char* name;
        bool fallback, expected;
    };
    // A present value is true for true, yes or a nonzero number and false otherwise, even with a
    // fallback of true, so True and abc read false; only an absent attribute yields the fallback.
    const BoolCase bools[] = {
        {"t1", false, true}, {"t2", false, true},   {"t3", true, false},    {"n2", false, true},
        {"n0", true, false}, {"word", true, false}, {"absent", true, true}, {"absent", false, false},
    };
    for (const BoolCase& c : bools) {
        EXPECT_EQ(e.GetBoolAttribute(c.name, c.fallback), c.expected) << c.name;
    }
    struct IntCase {
        const char* name;
        int expected;
    };
    // Leading digits are read and the rest is ignored, so -17x gives -17; a present value without
    // digits gives 0, not the fallback 99.
    for (const IntCase& c :
         {IntCase{"n2", 2}, IntCase{"neg", -17}, IntCase{"word", 0}, IntCase{"absent", 99}}) {
        EXPECT_EQ(e.GetIntAttribute(c.name, 99), c.expected) << c.name;
    }
    EXPECT_FLOAT_EQ(e.GetFloatAttribute("f"), 2.5f);
    EXPECT_FLOAT_EQ(e.GetFloatAttribute("absent"), 0.0f);
    EXPECT_STREQ(e.GetStringAttribute("s"), "text");
    EXPECT_STREQ(e.GetStringAttribute("absent", "dflt"), "dflt");
    EXPECT_STREQ(e.FindAttribute("s").GetText(), "text");
    EXPECT_TRUE(e.FindAttribute("s", 1).IsNull()) << "only one attribute of that name";
    EXPECT_TRUE(e.FindAttribute("S").IsNull()) << "names compare exactly";
}

TEST_F(XmlDoc, IntegersAreReadWholeAndHeldAtTheNearerEndOfTheIntRange) {
    struct Case {
        const char* text;
        int expected;
    };
    // -2147483647 - 1 spells the lowest int, because the literal 2147483648 does not fit in an int
    // before the minus is applied.
    const Case cases[] = {
        // Read as atoi reads them.
        {"  42", 42},
        {"+7", 7},
        {" -12abc", -12},
        {"3.9", 3},
        {"x1", 0},
        {"", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"00000000000000000000012", 12},
        // Beyond the int range: held, not wrapped.
        {"2147483648", 2147483647},
        {"4294967296", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        const XmlNodeRef e = Parse(std::string("<e n=\"") + c.text + "\"/>");
        EXPECT_EQ(e.GetIntAttribute("n", 99), c.expected) << '"' << c.text << '"';
        // For numeric text the boolean reader follows the integer reading: an empty value or x1
        // gives 0 and so false even with a fallback of true, and the clamped 2147483648 stays
        // nonzero and true.
        EXPECT_EQ(e.GetBoolAttribute("n", true), c.expected != 0) << '"' << c.text << '"';
        // Each case frees its document and clears doc_ before the next Parse replaces it, so
        // nothing leaks and TearDown does not free it a second time.
        xmlFreeDoc(doc_);
        doc_ = nullptr;
    }
}

TEST_F(XmlDoc, FindAttributeCountsRepeatedNames) {
    // Well-formed XML cannot repeat an attribute, so the second one is added by hand.
    const XmlNodeRef e = Parse(R"(<e a="1" b="2"/>)");
    // xmlNewProp appends to the property list, so the attributes run a, b, a. The third argument
    // of GetIntAttribute counts only attributes named a: index 1 finds 3, and index 2 finds none
    // and gives the fallback -1.
    xmlNewProp(e.Node(), reinterpret_cast<const xmlChar*>("a"), reinterpret_cast<const xmlChar*>("3"));
    EXPECT_EQ(e.GetIntAttribute("a", 0, 0), 1);
    EXPECT_EQ(e.GetIntAttribute("a", 0, 1), 3);
    EXPECT_EQ(e.GetIntAttribute("a", -1, 2), -1);
}

// Depth-first, every node the walk hands out as "name:text".
std::vector<std::string> Walk(XmlNodeRef node) {
    std::vector<std::string> seen;
    std::vector<XmlNodeRef> stack;
    for (; !node.IsNull(); node = node.GetNext()) {
        stack.push_back(node);
    }
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const XmlNodeRef at = stack.back();
        stack.pop_back();
        // Each visit records the name, a colon and what GetText returns, so a node with an empty
        // name shows up with a leading colon.
        seen.push_back(std::string(at.GetName()) + ":" + at.GetText());
        std::vector<XmlNodeRef> children;
        for (XmlNodeRef c = at.GetFirstChild(); !c.IsNull(); c = c.GetNext()) {
            children.push_back(c);
        }
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return seen;
}

TEST_F(XmlDoc, WalkStepsOverEntityReferencesAndTheDtd) {
    struct Case {
        const char* text;
        std::vector<std::string> walk;
    };
    // The expected walks show that entity references and the DTD node never appear. In the second
    // case the reference between a and b and the one inside n leave no entry, and n, whose only
    // child is a reference, reads with empty text. In the third case the comment inside the DTD is
    // not listed, while the comments around m are.
    const Case cases[] = {
        // An entity reference whose declaration is followed by an attribute list declaration:
        // entering the reference once led to reading that declaration as a text node.
        {R"(<!DOCTYPE m [<!ENTITY e "x"><!ATTLIST m a CDATA "d">]><m>&e;</m>)", {"m:"}},
        // A CDATA section has no name.
        {R"(<!DOCTYPE m [<!ENTITY e "<n>y</n>">]><m>a&e;b<!--c--><![CDATA[d]]><?p q?><n>&e;</n></m>)",
         {"m:a", "text:a", "text:b", "comment:c", ":d", "p:q", "n:"}},
        {R"(<!DOCTYPE m [<!ENTITY e "x"><!-- in the DTD -->]><!-- before --><m/><!-- after -->)",
         {"comment: before ", "m:", "comment: after "}},
    };
    for (const Case& c : cases) {
        Parse(c.text);
        ASSERT_NE(doc_, nullptr) << c.text;
        // From the document itself, so the DTD is among the children.
        const XmlNodeRef document(reinterpret_cast<xmlNode*>(doc_));
        EXPECT_EQ(Walk(document.GetFirstChild()), c.walk) << c.text;
        xmlFreeDoc(doc_);
        doc_ = nullptr;
    }
    // A handle made on a reference or a declaration by hand reads as empty and leads nowhere.
    const XmlNodeRef m = Parse(R"(<!DOCTYPE m [<!ENTITY e "x">]><m a="&e;" b="1&e;" c="&e;2">&e;</m>)");
    // Without entity substitution the content &e; stays an entity reference node, and it is the
    // first child of m.
    ASSERT_EQ(m.Node()->children->type, XML_ENTITY_REF_NODE);
    const XmlNodeRef reference(m.Node()->children);
    EXPECT_STREQ(reference.GetText(), "");
    EXPECT_TRUE(reference.GetFirstChild().IsNull());
    const XmlNodeRef dtd(reinterpret_cast<xmlNode*>(doc_->intSubset));
    EXPECT_TRUE(dtd.GetFirstChild().IsNull());
    EXPECT_STREQ(dtd.GetText(), "");
    // Attribute values keep their text and drop references: a, made of one reference, counts as
    // absent and gets the fallback, while b and c keep 1 and 2.
    EXPECT_STREQ(m.GetStringAttribute("a", "none"), "none") << "a value made only of references";
    EXPECT_STREQ(m.GetStringAttribute("b"), "1");
    EXPECT_STREQ(m.GetStringAttribute("c"), "2");
}

// g_externalLoads counts calls to the external entity loader. g_defaultLoader holds the loader
// that was installed before, so CountingLoader can forward to it and the test can put it back.
int g_externalLoads = 0;
xmlExternalEntityLoader g_defaultLoader = nullptr;

xmlParserInputPtr CountingLoader(const char* url, const char* id, xmlParserCtxtPtr context) {
    ++g_externalLoads;
    return g_defaultLoader(url, id, context);
}

// Files are parsed without options, as the game does: no external entity, external DTD subset
// or parameter entity is fetched, so a document cannot pull a local file into the game.
TEST_F(XmlDoc, ExternalEntitiesAreNotRead) {
    assettest::TempWorkDir dir;
    assettest::WriteFileBytes(dir.File("leak.dtd"), assettest::Bytes(R"(<!ENTITY leak "KB-SECRET">)"));
    assettest::WriteFileBytes(dir.File("secret.txt"), assettest::Bytes("KB-SECRET"));
    const std::string dtd = "file://" + dir.File("leak.dtd");
    const std::string secret = "file://" + dir.File("secret.txt");
    // These are three ways a document can reach a file through libxml2: an external general
    // entity, an external parameter entity expanded in the internal subset, and an external DTD
    // subset that declares the entity used in the body.
    const std::string cases[] = {
        "<!DOCTYPE m [<!ENTITY e SYSTEM \"" + secret + "\">]><m>&e;</m>",
        "<!DOCTYPE m [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><m/>",
        "<!DOCTYPE m SYSTEM \"" + dtd + "\"><m>&leak;</m>",
    };
    g_defaultLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(CountingLoader);
    for (const std::string& text : cases) {
        g_externalLoads = 0;
        const XmlNodeRef m = Parse(text);
        ASSERT_FALSE(m.IsNull()) << text;
        // A count of zero means the loader was never asked to open a file, whatever the tree
        // shows.
        EXPECT_EQ(g_externalLoads, 0) << text;
        for (const std::string& seen : Walk(m)) {
            EXPECT_EQ(seen.find("KB-SECRET"), std::string::npos) << text;
        }
        // xmlNodeGetContent concatenates all text beneath m, including entity content, so the
        // marker would show here even where Walk skips a reference; the string it allocates is
        // released with xmlFree.
        xmlChar* content = xmlNodeGetContent(m.Node());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(content)).find("KB-SECRET"), std::string::npos)
            << text;
        xmlFree(content);
        xmlFreeDoc(doc_);
        doc_ = nullptr;
    }
    xmlSetExternalEntityLoader(g_defaultLoader);
}

TEST(ParseArgbColor, Table) {
    struct Case {
        const char* text;
        std::uint32_t argb;
    };
    // Up to four numbers fill alpha, red, green and blue in that order, and missing ones stay 0. A
    // minus sign separates like a comma, spaces inside a number are skipped (1 0 reads as 10), an
    // empty field is 0 and a fifth number is dropped.
    const Case cases[] = {
        {"255,255,0,0", 0xFFFF0000u},
        {"128, 10", 0x800A0000u},
        {"0-255-0-0", 0x00FF0000u},
        {"", 0u},
        {"1,2,3,4,5", 0x01020304u},
        {"0,256,0,0", 0x01000000u},
        {"255 ,1 0,2,3", 0xFF0A0203u},
        {",,,7", 0x00000007u},
        // A channel beyond the int range is held at its end, not wrapped round to 0.
        {"4294967296,0,0,0", 0xFF000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ParseArgbColor(c.text), c.argb) << c.text;
    }
}

TEST(ParseIntRect, Table) {
    struct Case {
        const char* text;
        std::array<std::int32_t, 4> values;
    };
    // As with colors, a minus separates values rather than negating them, missing values are 0 and
    // values past the fourth are dropped; 7x reads as 7.
    const Case cases[] = {
        {"10,20,300,400", {10, 20, 300, 400}},
        {"1, 2", {1, 2, 0, 0}},
        {"5-6", {5, 6, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1,2,3,4,5,6", {1, 2, 3, 4}},
        // Each number is read whole and held at the nearer end of the int range.
        {"2147483648,0,2147483647,1", {2147483647, 0, 2147483647, 1}},
        {"99999999999,5", {2147483647, 5, 0, 0}},
        {"0,4294967296,0,0", {0, 2147483647, 0, 0}},
        {" 7x, +3", {7, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ParseIntRect(c.text), c.values) << c.text;
    }
}

TEST(ParseGuidText, Table) {
    struct Case {
        const char* text;
        std::uint32_t w0, w1, w2, w3;
    };
    // Each word is hexadecimal and words are split by - or a dot. A space or underscore inside a
    // word is skipped (1 2_3 reads as 0x123), and a fifth word is dropped. Each digit shifts the
    // word left by four, so the leading 1 of 123456789 falls out of 32 bits.
    const Case cases[] = {
        {"1-2-3-4", 1, 2, 3, 4},
        {"12.ab", 0x12, 0xAB, 0, 0},
        {"deadBEEF-0-0-1", 0xDEADBEEF, 0, 0, 1},
        {"1 2_3-4", 0x123, 4, 0, 0},
        {"1-2-3-4-5", 1, 2, 3, 4},
        {"g", 16, 0, 0, 0},
        {"123456789", 0x23456789, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Guid g = core::ParseGuidText(c.text);
        EXPECT_EQ(g.w[0], c.w0) << c.text;
        EXPECT_EQ(g.w[1], c.w1) << c.text;
        EXPECT_EQ(g.w[2], c.w2) << c.text;
        EXPECT_EQ(g.w[3], c.w3) << c.text;
    }
}

TEST_F(XmlDoc, ReadGuidAttributePrefersAssetNames) {
    assettest::TempWorkDir dir;
    // Two assets are written into one archive, and AssetSystemInit loads every archive matching
    // the pattern, which gives ReadGuidAttribute names to resolve.
    assettest::WriteArchive(dir.File("a.ast"), {},
                            {assettest::Plain("1-2-3-4-named#", core::FourCC("TEX"), assettest::Bytes("x")),
                             assettest::Plain("tex/floor#", core::FourCC("TEX"), assettest::Bytes("y"))});
    core::AssetSystemInit("kestrabol", dir.File("*.ast").c_str(), 0, 0, 0);
    const XmlNodeRef e = Parse(R"(<e a="1-2-3-4" b="TEX/FLOOR" c="5-6-7-8" d=""/>)");
    struct Case {
        const char* attr;
        Guid expected;
    };
    Guid g5678;
    g5678.w[0] = 5;
    g5678.w[1] = 6;
    g5678.w[2] = 7;
    g5678.w[3] = 8;
    // a and b resolve to the GUIDs of the named assets: a even though it also reads as GUID text,
    // and b even though its text differs from the stored name. c names no asset and is parsed as
    // GUID text, and an empty or absent attribute gives the null GUID.
    const Case cases[] = {
        {"a", tools::GuidFromName("1-2-3-4-named#")},
        {"b", tools::GuidFromName("tex/floor#")},
        {"c", g5678},
        {"d", Guid{}},
        {"absent", Guid{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ReadGuidAttribute(e, c.attr), c.expected) << c.attr;
    }
    core::AssetSystemShutdown();
}

} // namespace
