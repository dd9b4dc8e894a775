/*
 * Exercises the component registry. Registration keeps entries sorted by category and then
 * implementation, ignores a second registration of the same pair, grows as entries are added, and
 * returns an empty entry past the end. ComservCreate reports each attempt to the debug output and
 * tracks a created component in the live list until its Release. Query on a component tries Select
 * and TakeSelected before falling back to Create. The fixture shuts the registry down before and
 * after every test, so registrations do not carry over.
 */
#include "core/comserv.h"
#include "core/fourcc.h"
#include "platform/sys/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace core;

namespace {

// A component that counts what Query does with it.
class FakeComponent : public CComservBase {
public:
    ComservId GetCategoryId() override { return FourCC("SND"); }
    ComservId GetInterfaceId() override { return FourCC("SND"); }
    ComservId GetImplementationId() override { return FourCC("OPAL"); }
    void Select(ComservId id) override { selected = id; }
    // TakeSelected yields the component only while SAMP is selected, and Create records its id, so
    // a test can see which path Query took.
    CComservBase* TakeSelected() override { return selected == FourCC("SAMP") ? this : nullptr; }
    CComservBase* Create(ComservId id) override {
        created = id;
        return nullptr;
    }
    void Release() override { delete this; }

    ComservId selected = 0;
    ComservId created = 0;
};

CComservBase* MakeFake(ComservId, ComservId) {
    return new FakeComponent;
}
CComservBase* MakeNothing(ComservId, ComservId) {
    return nullptr;
}

class Comserv : public testing::Test {
protected:
    void SetUp() override { ComservShutdown(); }
    void TearDown() override { ComservShutdown(); }
};

std::string CreateOutput(ComservId category, ComservId implementation, CComservBase** made) {
    // The registry reports to the debugger output; here it is shown without a debugger.
    platform::SendDebugOutputToStandardError(true);
    // Everything written to standard error between capture and read is returned, and the
    // redirection is switched off again so that later output goes back to the debugger.
    testing::internal::CaptureStderr();
    *made = ComservCreate(category, implementation);
    const std::string output = testing::internal::GetCapturedStderr();
    platform::SendDebugOutputToStandardError(false);
    return output;
}

} // namespace

TEST_F(Comserv, KeepsEntriesSortedAndIgnoresDuplicates) {
    // 0x80000000 sorts last, so categories compare as unsigned values.
    const std::pair<ComservId, ComservId> order[] = {{2, 1}, {0x80000000u, 0}, {1, 5}, {1, 2}};
    for (const auto& [category, implementation] : order) {
        EXPECT_EQ(ComservRegister(category, implementation, "first", &MakeFake), 0);
    }
    // The same pair again still returns 0 but changes nothing: the entry keeps the name first and
    // the count stays 4.
    EXPECT_EQ(ComservRegister(1, 5, "second", &MakeNothing), 0);
    const std::pair<ComservId, ComservId> sorted[] = {{1, 2}, {1, 5}, {2, 1}, {0x80000000u, 0}};
    ASSERT_EQ(ComservEntryCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ComservEntryAt(i).category, sorted[i].first) << i;
        EXPECT_EQ(ComservEntryAt(i).implementation, sorted[i].second) << i;
        EXPECT_STREQ(ComservEntryAt(i).name, "first") << i;
    }
}

TEST_F(Comserv, GrowsPastItsFirstBlock) {
    // Registered from 45 down to 1, the entries still read back in ascending order.
    for (ComservId id = 45; id > 0; --id) {
        ComservRegister(FourCC("CAT"), id, "n", &MakeFake);
    }
    ASSERT_EQ(ComservEntryCount(), 45u);
    for (std::size_t i = 0; i < 45; ++i) {
        EXPECT_EQ(ComservEntryAt(i).implementation, i + 1);
    }
    const ComservEntry& past = ComservEntryAt(45); // past the end: an empty entry
    EXPECT_EQ(past.category, 0u);
    EXPECT_EQ(past.implementation, 0u);
    EXPECT_EQ(past.factory, nullptr);
    ComservShutdown();
    EXPECT_EQ(ComservEntryCount(), 0u);
    EXPECT_EQ(ComservEntryAt(0).factory, nullptr);
}

TEST_F(Comserv, CreateReportsAndTracksLiveComponents) {
    CComservBase* made = nullptr;
    // The report shows each id's letters reversed, SND as DNS.
    EXPECT_EQ(CreateOutput(FourCC("SND"), FourCC("OPAL"), &made), "Create DNS/LAPO -> not found\n");
    EXPECT_EQ(made, nullptr);

    ComservRegister(FourCC("SND"), FourCC("OPAL"), "CSoundOpenAL", &MakeFake);
    ComservRegister(FourCC("CD"), FourCC("MCI"), "CSoundCD", &MakeNothing);
    // Counts are compared with this starting size rather than with zero, so the test does not rely
    // on the live list being empty.
    const std::size_t before = ComservLiveList().size();

    // A factory that returns null is still reported by name, but it adds nothing to the live list.
    EXPECT_EQ(CreateOutput(FourCC("CD"), FourCC("MCI"), &made), "Create DC/ICM CSoundCD\n");
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(ComservLiveList().size(), before);

    EXPECT_EQ(CreateOutput(FourCC("SND"), FourCC("OPAL"), &made), "Create DNS/LAPO CSoundOpenAL\n");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(ComservLiveList().size(), before + 1);
    EXPECT_EQ(ComservLiveList().back(), made);

    // Release deletes the component, and the component drops out of the live list.
    made->Release();
    EXPECT_EQ(ComservLiveList().size(), before);
    FakeComponent loose; // never made by ComservCreate: its destruction changes nothing
}

TEST_F(Comserv, QueryTakesSelectedElseCreates) {
    FakeComponent component;
    // Query selects SAMP, TakeSelected hands back the component, and Create is never called.
    EXPECT_EQ(component.Query(FourCC("SAMP")), &component);
    EXPECT_EQ(component.created, 0u);
    // With MP3 selected, TakeSelected gives null, so Query falls back to Create, whose null
    // becomes the result.
    EXPECT_EQ(component.Query(FourCC("MP3")), nullptr);
    EXPECT_EQ(component.selected, FourCC("MP3"));
    EXPECT_EQ(component.created, FourCC("MP3"));
}
