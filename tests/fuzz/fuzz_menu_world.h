#pragma once
// The game's display for the menu.xml fuzzers: the recording device with the game's 1024 x 768
// back buffer (design pixels land 1:1, the largest positions at the edge of the 32-bit plane), the
// application object the pages talk to, and a page clock that reads the given counter (in
// thousandths of a second). libxml2's complaints about broken inputs are not printed. Made once,
// on first use, and kept for the run.

#include "app/application.h"
#include "app/stopwatch.h"
#include "platform/d3d/d3d_backend.h"
#include "render/app_graphics.h"

#include <libxml/parser.h>

#include <cstdint>

namespace fuzzmenu {

inline void IgnoreXmlErrors(void*, const char*, ...) {}

struct World {
    explicit World(const std::int64_t* counter)
        : clock(Stopwatch::Clock{[counter] { return *counter; }, [] { return std::int64_t{1000}; }}) {
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        xmlSetGenericErrorFunc(nullptr, IgnoreXmlErrors);
        app = new Application();
        g_app = app;
        display = new renderengine::render::AppGraphics();
        display->CreateDevice(nullptr, 1024, 768, true);
    }
    Application* app;
    renderengine::render::AppGraphics* display;
    Stopwatch clock;
};

} // namespace fuzzmenu
