// The file layer: archive entries ahead of disk files, the reader operations, the libxml2 input
// hook and the big-endian FileStream.

#include "asset_test_support.h"
#include "core/asset.h"
#include "core/filestream.h"
#include "core/filesys.h"
#include "core/xml_input.h"
#include "core/xml_node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <libxml/parser.h>
#include <string>

namespace {

using assettest::Bytes;
using assettest::Plain;
using assettest::TempWorkDir;
using core::FourCC;

TEST(FileSysArchiveName, SeparatorsBecomeHashes) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"menu.xml", "menu.xml#"},
        {"menus\\main.xml", "menus#main.xml#"},
        {"a/b\\c", "a#b#c#"},
        {"", "#"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::FileSysArchiveName(c.path), c.name) << c.path;
    }
}

// An archive "data.ast" with "menu.xml#" and "menus#main.xml#2" beside disk files, opened
// through the asset API as the game does.
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // "menu.xml#" shadows the disk menu.xml, "menus#main.xml#2" is found for menus\main.xml as
        // the cases show, and "tex.xml#" has type TEX, so the DATA lookup falls back to disk.
        assettest::WriteArchive(dir_.File("data.ast"), {},
                                {Plain("menu.xml#", FourCC("DATA"), Bytes("from archive")),
                                 Plain("menus#main.xml#2", FourCC("DATA"), Bytes("prefix entry")),
                                 Plain("tex.xml#", FourCC("TEX"), Bytes("not data"))});
        assettest::WriteFileBytes(dir_.File("menu.xml"), Bytes("from disk"));
        assettest::WriteFileBytes(dir_.File("disk-only.xml"), Bytes("disk only"));
        assettest::WriteFileBytes(dir_.File("tex.xml"), Bytes("tex from disk"));
        // The archive is found through the *.ast pattern in the folder; the two FileSysInit flags
        // switch the archive and plain-file sources, as the cases below show.
        core::AssetSystemInit("kestrabol", dir_.File("*.ast").c_str(), 0, 0, 0);
        core::FileSysInit(true, true);
    }
    void TearDown() override {
        // Back to plain files only before the asset system shuts down.
        core::FileSysInit(false, true);
        core::AssetSystemShutdown();
    }
    static std::string Contents(core::CFilesysTextBinaryFile& file) { return file.ReadAll(); }

    TempWorkDir dir_;
};

TEST_F(FileLayer, SourcesFollowTheModes) {
    struct Case {
        bool archive, plain;
        const char* path;
        const char* expected; // null: Open fails
    };
    // With both sources the archive entry wins over a disk file of the same name; with the archive
    // alone disk-only files fail; with neither every open fails.
    const Case cases[] = {
        {true, true, "menu.xml", "from archive"},       {true, true, "menus\\main.xml", "prefix entry"},
        {true, true, "menus/main.xml", "prefix entry"}, {true, true, "disk-only.xml", "disk only"},
        {true, true, "tex.xml", "tex from disk"}, // the entry is not 'DATA'
        {false, true, "menu.xml", "from disk"},         {true, false, "menu.xml", "from archive"},
        {true, false, "disk-only.xml", nullptr},        {false, false, "menu.xml", nullptr},
        {true, true, "missing.xml", nullptr},
    };
    for (const Case& c : cases) {
        // Modes are switched per case while the asset system stays up.
        core::FileSysInit(c.archive, c.plain);
        core::CFilesysTextBinaryFile file;
        const bool opened = file.Open(c.path);
        ASSERT_EQ(opened, c.expected != nullptr) << c.path;
        if (opened) {
            EXPECT_EQ(Contents(file), c.expected) << c.path;
        }
    }
}

TEST_F(FileLayer, ArchiveEntryIsLockedWhileOpenAndFreedOnClose) {
    const core::Guid g = tools::GuidFromName("menu.xml#");
    {
        core::CFilesysTextBinaryFile file;
        ASSERT_TRUE(file.Open("menu.xml"));
        EXPECT_EQ(file.EntryGuid(), g);
        // An open archive-backed file holds one lock on its entry; 12 below is the length of "from
        // archive".
        EXPECT_EQ(core::AssetGetLockCount(g), 1);
        EXPECT_EQ(file.GetSize(), 12u);
    }
    EXPECT_EQ(core::AssetGetLockCount(g), 0);
    EXPECT_EQ(dir_.TraceText(), "");
    // Freeing the entry again is reported as "not loaded" in the trace rather than stopping the
    // test.
    core::assetFree(g); // already freed by Close
    EXPECT_NE(dir_.TraceText().find("not loaded"), std::string::npos);
}

TEST_F(FileLayer, DirectoriesAreNotFiles) {
    std::filesystem::create_directory(dir_.File("folder.xml"));
    core::CFilesysTextBinaryFile file;
    EXPECT_FALSE(file.Open("folder.xml"));
}

TEST_F(FileLayer, SecondOpenIsFatal) {
    // EXPECT_EXIT runs the block in a child process, so unsetting the variables and the fatal exit
    // leave the test process alone. The parent sees only the low byte of the exit code, hence the
    // mask, and the message is a regex, hence the escaped parentheses.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            core::CFilesysTextBinaryFile file;
            file.Open("menu.xml");
            file.Open("menu.xml");
        },
        ::testing::ExitedWithCode(666 & 0xFF), "FileSys::Open called twice \\(menu.xml\\)");
}

TEST_F(FileLayer, XmlReadFileGoesThroughTheHook) {
    assettest::WriteFileBytes(dir_.File("doc.xml"), Bytes("<disk kind=\"plain\"/>"));
    // The archive is rewritten with a single entry, so the asset system is shut down and started
    // again to open the new file.
    core::AssetSystemShutdown();
    assettest::WriteArchive(
        dir_.File("data.ast"), {},
        {Plain("objects.xml#", FourCC("DATA"), Bytes("<archive kind=\"packed\">text</archive>"))});
    core::AssetSystemInit("kestrabol", dir_.File("*.ast").c_str(), 0, 0, 0);
    // With the hook installed, xmlReadFile on a plain name reaches the archive entry
    // "objects.xml#" as well as disk files, as the cases expect.
    core::InstallXmlInputHook();
    EXPECT_NE(core::XmlDefaultInputBufferCreator(), nullptr);
    struct Case {
        const char* file;
        const char* root; // null: no document
    };
    for (const Case c :
         {Case{"objects.xml", "archive"}, Case{"doc.xml", "disk"}, Case{"absent.xml", nullptr}}) {
        // NOERROR and NOWARNING keep libxml2 from printing diagnostics for the absent file.
        xmlDocPtr doc = xmlReadFile(c.file, nullptr, XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (c.root == nullptr) {
            EXPECT_EQ(doc, nullptr) << c.file;
            continue;
        }
        ASSERT_NE(doc, nullptr) << c.file;
        EXPECT_STREQ(core::XmlNodeRef(xmlDocGetRootElement(doc)).GetName(), c.root);
        xmlFreeDoc(doc);
    }
    core::RemoveXmlInputHook();
}

// The reader operations over a disk file with chosen bytes.
class FileReader : public ::testing::Test {
protected:
    void Open(const std::string& bytes) {
        assettest::WriteFileBytes(dir_.File("r.bin"), Bytes(bytes));
        // Plain files only, so r.bin comes straight from the folder.
        core::FileSysInit(false, true);
        ASSERT_TRUE(file_.Open("r.bin"));
    }
    TempWorkDir dir_;
    core::CFilesysTextBinaryFile file_;
};

TEST_F(FileReader, ReadLineHandlesEveryLineEnd) {
    // CRLF and LF each end one line, the empty third line reads as "", and the last line has no
    // end, so reading it reaches EOF and sets the error.
    Open(std::string("a\r\nb\n\nc"));
    EXPECT_EQ(file_.ReadLine(), "a");
    EXPECT_EQ(file_.ReadLine(), "b");
    EXPECT_EQ(file_.ReadLine(), "");
    EXPECT_EQ(file_.GetError(), nullptr);
    EXPECT_EQ(file_.ReadLine(), "c");
    ASSERT_NE(file_.GetError(), nullptr);
    // Position and size as eight hex digits: both are 7, the length of the input.
    EXPECT_STREQ(file_.GetError(), "00000007/00000007: Reached EOF");
    // Only the first error is kept.
    file_.SetError("later errors are dropped");
    EXPECT_STREQ(file_.GetError(), "00000007/00000007: Reached EOF");
    EXPECT_EQ(file_.Read(nullptr, 0, false), 0u);
}

TEST_F(FileReader, LineEndPairsAndTerminators) {
    // \n\r ends a single line, \r\r ends two (the second gives an empty line), and a zero byte or
    // 0x1A also ends a line.
    Open(std::string("x\n\ry\r\rz\0w\x1Av", 11));
    EXPECT_EQ(file_.ReadLine(), "x");
    EXPECT_EQ(file_.ReadLine(), "y");
    EXPECT_EQ(file_.ReadLine(), "");
    EXPECT_EQ(file_.ReadLine(), "z");
    EXPECT_EQ(file_.ReadLine(), "w");
    EXPECT_EQ(file_.ReadLine(), "v");
}

TEST_F(FileReader, ReadSwapsOnlyForeignOrder) {
    Open("\x01\x02\x03\x04\x05");
    std::uint8_t buffer[4];
    ASSERT_EQ(file_.Read(buffer, 2, true), 2u);
    EXPECT_EQ(buffer[0], 1);
    file_.SetNativeOrder(false);
    // With native order off, the 3 bytes left (3, 4, 5) come back reversed as 5, 4, 3.
    ASSERT_EQ(file_.Read(buffer, 4, true), 3u) << "short at the end";
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(file_.ReadByte(), -1);
}

TEST_F(FileReader, SeekBeyondTheEndReadsNothing) {
    Open(std::string("ab\0cd", 5));
    // ReadAll stops at the zero byte, and the next call continues after it.
    EXPECT_EQ(file_.ReadAll(), "ab");
    EXPECT_EQ(file_.ReadAll(), "cd");
    // Seeking past the size is accepted but leaves nothing to read.
    file_.Seek(100);
    EXPECT_EQ(file_.ReadByte(), -1);
    file_.Seek(1);
    // Skip is relative: 1 - 1 = 0, so the next byte is 'a'.
    file_.Skip(-1);
    EXPECT_EQ(file_.ReadByte(), 'a');
}

TEST(UtilIOCloseCallback, RunsOnceWithTheUserValue) {
    static std::uintptr_t seen[4];
    static int calls;
    calls = 0;
    {
        // The callback fires once when the never-opened file object is destroyed: its third
        // argument is 666 and its last is the user value 42.
        core::CFilesysTextBinaryFile file(
            [](std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, std::uintptr_t d) {
                seen[0] = a;
                seen[1] = b;
                seen[2] = c;
                seen[3] = d;
                ++calls;
            },
            42);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen[2], 666u);
    EXPECT_EQ(seen[3], 42u);
}

class FileStreamTest : public ::testing::Test {
protected:
    bool Open(const std::string& bytes) {
        assettest::WriteFileBytes(dir_.File("level.lvl"), Bytes(bytes));
        return stream_.Open("level.lvl");
    }
    TempWorkDir dir_;
    core::FileStream stream_;
};

TEST_F(FileStreamTest, ReadsBigEndian) {
    // 00 03 is a big-endian length of 3 for "a\0b"; ReadString returns "a" but consumes all three
    // bytes. Then FF FF FF FE is -2, then 0x1234, then 0x80, then a zero-length string.
    ASSERT_TRUE(Open(std::string("\x00\x03"
                                 "a\0b"
                                 "\xFF\xFF\xFF\xFE"
                                 "\x12\x34"
                                 "\x80"
                                 "\x00\x00",
                                 14)));
    EXPECT_EQ(stream_.ReadString(), "a");
    EXPECT_EQ(stream_.ReadInt32(), -2);
    EXPECT_EQ(stream_.ReadUInt16(), 0x1234);
    EXPECT_EQ(stream_.ReadUInt8(), 0x80);
    EXPECT_EQ(stream_.ReadString(), "");
    EXPECT_TRUE(stream_.Good());
    stream_.Close();
    EXPECT_EQ(dir_.TraceText(), "");
}

TEST_F(FileStreamTest, BackslashPathsAndMissingFiles) {
    std::filesystem::create_directory(dir_.File("levels"));
    assettest::WriteFileBytes(dir_.File("levels/one.lvl"), Bytes("\x01\x02"));
    // Backslashes are mapped to the folder separator, so levels\one.lvl opens levels/one.lvl.
    EXPECT_TRUE(stream_.Open("levels\\one.lvl"));
    EXPECT_EQ(stream_.ReadInt16(), 0x0102);
    stream_.Close();
    core::FileStream missing;
    EXPECT_FALSE(missing.Open("levels\\two.lvl"));
    // A failed Open leaves the stream not Good.
    EXPECT_FALSE(missing.Good());
}

TEST_F(FileStreamTest, ReadingPastTheEndIsReported) {
    // A length of 9 with only 3 bytes left: the string read gives "", the stream goes bad, later
    // reads give 0, and exactly one trace line names the file.
    ASSERT_TRUE(Open("\x00\x09"
                     "abc"));
    EXPECT_EQ(stream_.ReadString(), "");
    EXPECT_FALSE(stream_.Good());
    EXPECT_EQ(stream_.ReadInt32(), 0);
    EXPECT_EQ(dir_.TraceText(), "FileStream: read past the end of level.lvl\n");
}

} // namespace
