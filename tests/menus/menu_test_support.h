#pragma once
// Shared pieces of the menu tests: a sound system that records the samples played, a listener
// that records events (and can act inside them), a fake frame clock, and a fixture with the
// display object on the recording device, an application object holding the listener, a menu
// manager on the fake clock and a description store read from an XML text.

#include "app/application.h"
#include "app/stopwatch.h"
#include "core/crc32.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "menus/msg_listener.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "render/app_graphics.h"
#include "render/render_device.h"
#include "render/texture_cache.h"
#include "sound/sound.h"
#include "sound/sound_sample.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mtest {

using menusystem::CMenu;
using menusystem::CMenuManager;
using menusystem::MenuDescriptionStore;

// The vertices of a recorded draw as structs of the given layout.
template <typename Vertex> std::vector<Vertex> Vertices(const platform::d3d::DrawRecord& draw) {
    std::vector<Vertex> out(draw.vertices.size() / sizeof(Vertex));
    std::memcpy(static_cast<void*>(out.data()), draw.vertices.data(), out.size() * sizeof(Vertex));
    return out;
}

inline std::uint32_t Id(const char* name) {
    return core::Crc32String(name);
}

// The sample player: every 2D one-shot is written down by its Guid's first word.
class RecordingSamples final : public sound::CSoundSample {
public:
    std::vector<std::uint32_t> played;
    int volume = 255;

    core::ComservId GetCategoryId() override { return sound::kSampleId; }
    core::ComservId GetInterfaceId() override { return 0; }
    core::ComservId GetImplementationId() override { return 0; }
    void Select(core::ComservId) override {}
    core::CComservBase* TakeSelected() override { return nullptr; }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override {}
    void SetGainCallback(sound::SoundGainCallback) override {}
    void SetContextParams(float, float) override {}
    void SetListener(const sound::SoundVec&, const sound::SoundVec&, const sound::SoundVec&,
                     const sound::SoundVec&) override {}
    void GetListener(sound::SoundVec*, sound::SoundVec*, sound::SoundVec*, sound::SoundVec*) override {}
    void SetContextParamA(float) override {}
    void SetContextParamB(float) override {}
    void SetDopplerFactor(float) override {}
    int SetVolume(int v) override {
        volume = v;
        return 255;
    }
    bool PlaySample3d(const core::Guid&, const sound::SoundVec&, const sound::SoundVec&, int, std::uint32_t,
                      float, float, float, bool, bool) override {
        return false;
    }
    bool PlaySample2d(const core::Guid& guid, int, std::uint32_t, float, bool) override {
        played.push_back(guid.w[0]);
        return true;
    }
    bool IsPlaying(const core::Guid&, std::uint32_t) override { return false; }
    void StopSample(const core::Guid&) override {}
    void ReleaseFirstTrack() override {}
    bool CreateChannel2d(std::int32_t*, bool) override { return false; }
    bool CreateChannel3d(std::int32_t*, bool, bool) override { return false; }
    void QueueSample(std::int32_t, const core::Guid&, bool) override {}
    bool IsChannelPlaying(std::int32_t) override { return false; }
    void SetChannelVolume(std::int32_t, int) override {}
    void SetChannelLevel(std::int32_t, int) override {}
    void SetChannelPitch(std::int32_t, float) override {}
    void SetChannelPosition(std::int32_t, const sound::SoundVec&, const sound::SoundVec&) override {}
    void SetChannelDistances(std::int32_t, float, float) override {}
    void SetChannelRolloff(std::int32_t, float) override {}
    void DeleteChannel(std::int32_t*) override {}
    void FreeChannel(std::int32_t*) override {}
    bool WasStartedThisFrame(const core::Guid&) override { return false; }

    int Count(std::uint32_t word0) const {
        int n = 0;
        for (std::uint32_t p : played) {
            n += p == word0 ? 1 : 0;
        }
        return n;
    }
};

// The sound system: publishes itself while it lives and hands out the recording sample player.
class RecordingSound final : public sound::CSound {
public:
    RecordingSamples samples;

    core::ComservId GetCategoryId() override { return sound::kSoundCategoryId; }
    core::ComservId GetInterfaceId() override { return 0; }
    core::ComservId GetImplementationId() override { return 0; }
    void Select(core::ComservId id) override { selected_ = id; }
    core::CComservBase* TakeSelected() override { return selected_ == sound::kSampleId ? &samples : nullptr; }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override {}
    const char* GetDescription(int) override { return "recording"; }
    bool Init(std::uint32_t) override { return true; }
    void Update() override {}
    void StopAll() override {}
    void PreloadSample(const core::Guid&, std::uint32_t) override {}

private:
    core::ComservId selected_ = 0;
};

struct Event {
    std::uint32_t code;
    std::uint32_t id;
    bool operator==(const Event& other) const { return code == other.code && id == other.id; }
};

// Forwards messages to the manager, writes every event down and runs an optional action inside it.
class RecordingListener final : public menusystem::MsgListener {
public:
    CMenuManager* manager = nullptr;
    std::vector<Event> events;
    std::function<void(std::uint32_t code, std::uint32_t id, menusystem::CControl* control)> action;

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) override {
        return manager != nullptr && manager->MsgProc(window, message, wParam, lParam, x, y);
    }
    void OnEvent(std::uint32_t code, std::uint32_t id, menusystem::CControl* control) override {
        MsgListener::OnEvent(code, id, control);
        events.push_back({code, id});
        if (action) {
            action(code, id, control);
        }
    }
    std::uint32_t LastId() const { return lastControlId; }
};

// A performance counter that only moves when told; it starts above 0 like a real one.
class FakeClock {
public:
    static constexpr std::int64_t kFrequency = 1000000;

    FakeClock() : watch_(Stopwatch::Clock{[this] { return counter_; }, [] { return kFrequency; }}) {}
    void Advance(double seconds) { counter_ += static_cast<std::int64_t>(seconds * kFrequency); }
    const Stopwatch& Watch() const { return watch_; }

private:
    std::int64_t counter_ = 7 * kFrequency;
    Stopwatch watch_;
};

// Reads an XML text into a store; fails the test when it is not well formed.
inline std::unique_ptr<MenuDescriptionStore> StoreFromXml(const std::string& xml) {
    auto store = std::make_unique<MenuDescriptionStore>();
    xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "menu.xml", nullptr, 0);
    EXPECT_NE(document, nullptr) << xml;
    store->Load(document);
    return store;
}

// The display object on the recording device, an application object with the listener, the
// recording sound system and a manager on the fake clock.
class MenuFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override { StartDisplay(kWidth, kHeight); }
    void StartDisplay(int width, int height) {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        platform::d3d::ResetRecordingConfig();
        renderengine::render::ClearTextureCache();
        display = new renderengine::render::AppGraphics();
        ASSERT_TRUE(display->CreateDevice(nullptr, static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height), true));
        app = std::make_unique<Application>();
        g_app = app.get();
        app->inputListener = &listener;
        manager = std::make_unique<CMenuManager>(nullptr);
        manager->SetClock(&clock.Watch());
        listener.manager = manager.get();
    }
    void TearDown() override {
        listener.action = nullptr;
        if (manager) {
            manager->RemoveAllMenus();
        }
        manager.reset();
        store.reset();
        g_app = nullptr;
        app.reset();
        renderengine::render::ClearTextureCache();
        if (display != nullptr) {
            display->Destroy();
        }
        platform::d3d::ResetRecordingConfig();
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    }

    void Load(const std::string& xml) { store = StoreFromXml(xml); }
    CMenu* Show(const char* page) {
        CMenu* menu = nullptr;
        EXPECT_TRUE(manager->ShowMenu(Id(page), store.get(), &menu)) << page;
        return menu;
    }
    // Shows the page and lets its transition end (two events), then forgets the events.
    CMenu* ShowSettled(const char* page) {
        CMenu* menu = Show(page);
        Settle();
        return menu;
    }
    void Settle() {
        clock.Advance(0.3);
        manager->Render(0.0);
        listener.events.clear();
    }
    // A message at a point in design pixels of a 1024 x 768 page.
    bool Mouse(UINT message, int x, int y, WPARAM wParam = 0) {
        return manager->MsgProc(nullptr, message, wParam, 0, static_cast<float>(x) / 1024.0f,
                                static_cast<float>(y) / 768.0f);
    }
    bool Click(int x, int y) {
        const bool down = Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        const bool up = Mouse(WM_LBUTTONUP, x, y);
        return down || up;
    }
    bool Key(UINT message, WPARAM key) { return manager->MsgProc(nullptr, message, key, 0, 0.0f, 0.0f); }
    platform::d3d::RecordingControl* Rec() {
        return platform::d3d::AsRecording(display->GetDevice()->GetD3DDevice());
    }

    renderengine::render::AppGraphics* display = nullptr;
    std::unique_ptr<Application> app;
    RecordingSound sound;
    RecordingListener listener;
    FakeClock clock;
    std::unique_ptr<CMenuManager> manager;
    std::unique_ptr<MenuDescriptionStore> store;
};

} // namespace mtest
