/*
 * Keeps the registered window classes, the windows, one message queue, the key state and the
 * cursors in a single object made on first use. Create starts SDL video lazily through
 * EnsureVideo, makes an OpenGL SDL window and calls the class procedure directly with WM_CREATE
 * and then WM_SIZE. Each Peek first pumps SDL's events; Translate routes each event to a window
 * (the capturing window for the mouse, else the event's window, else the first live one). The
 * window's translator turns the event into messages, and Deliver appends them to the queue,
 * keeping WM_PAINT only as a per-window flag. Window records are never freed before the object is
 * destroyed; Destroy only marks them, so a handle stays a valid pointer and IsLive can answer
 * false for it.
 */
#include "platform/win/window_system.h"

#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/win/keymap.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/x11_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Asks the X server to keep what a window shows while other windows cover it, so uncovering it
// shows the last frame again rather than an empty window until the next one.
void KeepContentsWhenCovered(SDL_Window* sdl) {
    // When no X11 handle can be got for the SDL window, it is left as it is.
    X11Window x;
    if (!X11Of(sdl, x)) {
        return;
    }
    XSetWindowAttributes attributes{};
    attributes.backing_store = WhenMapped;
    XChangeWindowAttributes(x.display, x.window, CWBackingStore, &attributes);
}

// Each SDL mask covers both the left and the right key, so either one sets the flag; lock-key bits
// are dropped.
unsigned ModifiersOf(Uint16 mod) {
    unsigned modifiers = 0;
    if ((mod & KMOD_SHIFT) != 0) {
        modifiers |= kModShift;
    }
    if ((mod & KMOD_CTRL) != 0) {
        modifiers |= kModCtrl;
    }
    if ((mod & KMOD_ALT) != 0) {
        modifiers |= kModAlt;
    }
    return modifiers;
}

// Only ASCII a–z are folded (by subtracting 32); every other unit must match exactly, and both
// strings must end together. For example, "Game" and u"GAME" match, but "Games" and u"Game" do
// not: the loop stops at 4, which is not 5. b must not be null.
bool SameClassName(const std::u16string& a, const char16_t* b) {
    std::size_t i = 0;
    for (; b[i] != 0; ++i) {
        if (i >= a.size()) {
            return false;
        }
        char16_t x = a[i];
        char16_t y = b[i];
        x = (x >= u'a' && x <= u'z') ? static_cast<char16_t>(x - 32) : x;
        y = (y >= u'a' && y <= u'z') ? static_cast<char16_t>(y - 32) : y;
        if (x != y) {
            return false;
        }
    }
    return i == a.size();
}

// WM_QUIT passes any window filter; a 0,0 range accepts every message, and otherwise the range is
// inclusive at both ends.
bool InFilter(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && message.hwnd != window && message.message != WM_QUIT) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message.message >= filterMin && message.message <= filterMax;
}

// SDL's video drivers that need no display and show nothing.
bool IsHeadlessDriver(const char* name) {
    return SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0;
}

// Any non-empty value counts as asking, so a fallback driver is kept whenever the variable names
// one.
bool HeadlessDriverRequested() {
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested != nullptr && requested[0] != '\0';
}

// With DISPLAY set, an X server that refused the connection for a moment (a busy one) is asked
// again a few times, on X alone.
bool RetryX11() {
    const char* display = SDL_getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        return false;
    }
    // The hint pins the retries to X and is reset afterwards so it does not steer a later
    // initialisation.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    bool up = false;
    for (int attempt = 0; attempt < 3 && !up; ++attempt) {
        // Waits 25, 50 and then 100 ms before the three attempts, so at most 175 ms in all, and
        // stops at the first success.
        SDL_Delay(25u << attempt);
        up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return up;
}

} // namespace

// Null or empty text gives an empty string. The first call measures the length including the
// terminator (length -1); the buffer keeps at least one unit, so a failed conversion leaves a
// single NUL, and the strlen trim then drops the terminator.
std::string Utf8FromWide(const char16_t* text) {
    if (text == nullptr || text[0] == 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

// A function-local static: it is built on the first call and destroyed at program exit.
WindowSystem& WindowSystem::Get() {
    static WindowSystem system;
    return system;
}

// Tears down only the SDL objects still held; no procedure gets WM_DESTROY here, and the records
// go with their vectors.
WindowSystem::~WindowSystem() {
    for (const auto& window : windows_) {
        if (window->sdl != nullptr) {
            SDL_DestroyWindow(window->sdl);
            window->sdl = nullptr;
        }
    }
    for (const auto& cursor : cursors_) {
        if (cursor->cursor != nullptr) {
            SDL_FreeCursor(cursor->cursor);
        }
    }
    // The display connection itself ends with the process, as the windows would: closing it here
    // would also unload the GL driver while the process is still being torn down.
}

// Success is cached in video_ and failure in videoFailed_, so a failed start is reported once and
// never retried. Once video is up, it seeds modState_ and the Caps, Num and Scroll lock toggles
// from SDL, so keys_ matches the keyboard before the first key event. It also starts text input,
// which produces the SDL_TEXTINPUT events used for WM_CHAR.
bool WindowSystem::EnsureVideo() {
    if (video_) {
        return true;
    }
    if (videoFailed_) {
        return false;
    }
    // The game decides when to end: closing the last window is a message, not a quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A click that activates a window is also delivered as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window: no display (%s)\n", SDL_GetError());
        videoFailed_ = true;
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a game drawn there would run
    // unseen and never end. They are used only when SDL_VIDEODRIVER asks for them.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver != nullptr && IsHeadlessDriver(driver) && !HeadlessDriverRequested()) {
        // The name is copied because it is printed after the subsystem that reported it has been
        // shut down.
        const std::string headless = driver;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!RetryX11()) {
            std::fprintf(stderr,
                         "window: no display (set DISPLAY, or SDL_VIDEODRIVER=%s to run without one)\n",
                         headless.c_str());
            videoFailed_ = true;
            return false;
        }
    }
    video_ = true;
    const SDL_Keymod mod = SDL_GetModState();
    modState_ = static_cast<Uint16>(mod);
    keys_.SetToggled(VK_CAPITAL, (mod & KMOD_CAPS) != 0);
    keys_.SetToggled(VK_NUMLOCK, (mod & KMOD_NUM) != 0);
    keys_.SetToggled(VK_SCROLL, (mod & KMOD_SCROLL) != 0);
    SDL_StartTextInput();
    return true;
}

// Needs a name and a procedure; a name already registered (ASCII case ignored) gives 0. The name
// is kept in its own string, and the stored pointer fields are cleared because the caller's
// strings need not outlive the call. Atoms count up from 0xC001 (first class 0xC001, second
// 0xC002) and are not reused, since classes_ only grows.
ATOM WindowSystem::RegisterClass(const WNDCLASSW& windowClass) {
    if (windowClass.lpszClassName == nullptr || windowClass.lpfnWndProc == nullptr) {
        return 0;
    }
    for (const ClassRecord& record : classes_) {
        if (SameClassName(record.name, windowClass.lpszClassName)) {
            return 0; // already registered
        }
    }
    ClassRecord record{std::u16string(windowClass.lpszClassName), windowClass};
    record.info.lpszClassName = nullptr;
    record.info.lpszMenuName = nullptr;
    classes_.push_back(std::move(record));
    return static_cast<ATOM>(0xC000 + classes_.size());
}

HWND WindowSystem::Create(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                          int y, int width, int height, HINSTANCE instance) {
    if (className == nullptr) {
        return nullptr;
    }
    const ClassRecord* found = nullptr;
    for (const ClassRecord& record : classes_) {
        if (SameClassName(record.name, className)) {
            found = &record;
        }
    }
    if (found == nullptr || !EnsureVideo()) {
        return nullptr;
    }
    // Every window can carry the OpenGL context of the device.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= (style & WS_VISIBLE) != 0 ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if ((style & WS_POPUP) != 0) {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    }
    if ((style & WS_MINIMIZE) != 0) {
        flags |= SDL_WINDOW_MINIMIZED;
    }
    if ((exStyle & WS_EX_TOPMOST) != 0) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    // Only x decides default placement and only width decides default size; y and height are then
    // ignored. The default size is 640×480; any other size is clamped to at least 1, so a width of
    // 0 becomes 1.
    const bool defaultPlace = x == CW_USEDEFAULT;
    const bool defaultSize = width == CW_USEDEFAULT;
    const int px = defaultPlace ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int py = defaultPlace ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    const int w = defaultSize ? 640 : std::max(width, 1);
    const int h = defaultSize ? 480 : std::max(height, 1);
    SDL_Window* sdl = SDL_CreateWindow(Utf8FromWide(title).c_str(), px, py, w, h, flags);
    if (sdl == nullptr) {
        std::fprintf(stderr, "window: cannot create a window (%s)\n", SDL_GetError());
        return nullptr;
    }
    KeepContentsWhenCovered(sdl);
    // The surface borrows the icon's 32-bit ARGB pixels without copying them, and is freed as soon
    // as SDL has set the window icon.
    if (const HICON icon = found->info.hIcon; icon != nullptr && !icon->pixels.empty()) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(const_cast<std::uint32_t*>(icon->pixels.data()),
                                                        icon->width, icon->height, 32, icon->width * 4,
                                                        0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u);
        if (surface != nullptr) {
            SDL_SetWindowIcon(sdl, surface);
            SDL_FreeSurface(surface);
        }
    }
    // Class fields are copied into the window, so the window needs its class record no more. The
    // record is listed before WM_CREATE so that IsLive and calls made from inside the procedure
    // find it.
    auto record = std::make_unique<HWND__>();
    record->sdl = sdl;
    record->sdlId = SDL_GetWindowID(sdl);
    record->proc = found->info.lpfnWndProc;
    record->classStyle = found->info.style;
    record->classCursor = found->info.hCursor;
    record->style = style;
    record->exStyle = exStyle;
    record->instance = instance;
    record->translator.SetDoubleClicks((found->info.style & CS_DBLCLKS) != 0);
    HWND window = record.get();
    windows_.push_back(std::move(record));

    // -1 from WM_CREATE fails the creation; Destroy still sends WM_DESTROY first.
    if (window->proc(window, WM_CREATE, 0, 0) == -1) {
        Destroy(window);
        return nullptr;
    }
    // The procedure may have destroyed the window itself during WM_CREATE.
    if (!IsLive(window)) {
        return nullptr;
    }
    int cw = 0;
    int ch = 0;
    SDL_GetWindowSize(sdl, &cw, &ch);
    // Recording the size reported here makes Translate drop a later SDL size event that only
    // repeats it.
    window->reportedWidth = cw;
    window->reportedHeight = ch;
    // Sent, as the creation's other messages are: it reaches the procedure before CreateWindowExW
    // returns, not in the first pass of the caller's message loop.
    window->proc(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    if (!IsLive(window)) {
        return nullptr;
    }
    // A visible window starts out needing paint, so the first Peek that finds the queue empty
    // returns WM_PAINT for it.
    window->needsPaint = (style & WS_VISIBLE) != 0;
    return window;
}

// WM_DESTROY goes out while the window is still live, so the procedure can still use it. The
// record then stays in windows_ marked destroyed, and every queued message addressed to it is
// removed.
bool WindowSystem::Destroy(HWND window) {
    if (!IsLive(window)) {
        return false;
    }
    window->proc(window, WM_DESTROY, 0, 0);
    if (capture == window) {
        capture = nullptr;
        SDL_CaptureMouse(SDL_FALSE);
    }
    if (window->sdl != nullptr) {
        SDL_DestroyWindow(window->sdl);
        window->sdl = nullptr;
    }
    window->destroyed = true;
    window->needsPaint = false;
    std::erase_if(queue_, [window](const MSG& m) { return m.hwnd == window; });
    return true;
}

// A pointer that did not come from windows_ is never dereferenced; it just yields false.
bool WindowSystem::IsLive(HWND window) const {
    if (window == nullptr) {
        return false;
    }
    for (const auto& record : windows_) {
        if (record.get() == window) {
            return !record->destroyed;
        }
    }
    return false;
}

// Destroyed records are skipped, so an SDL id is never routed to a dead window.
HWND WindowSystem::FromSdlId(std::uint32_t id) const {
    for (const auto& record : windows_) {
        if (!record->destroyed && record->sdlId == id) {
            return record.get();
        }
    }
    return nullptr;
}

HWND WindowSystem::FirstLive() const {
    for (const auto& record : windows_) {
        if (!record->destroyed) {
            return record.get();
        }
    }
    return nullptr;
}

HWND WindowSystem::FullScreenWindow() const {
    for (const auto& record : windows_) {
        if (!record->destroyed && record->FullScreen()) {
            return record.get();
        }
    }
    return nullptr;
}

// Zero while the window is minimized; a full-screen window reports its picture (back buffer) size.
// The window must still have its SDL window.
void WindowSystem::ClientSize(HWND window, int& width, int& height) {
    width = 0;
    height = 0;
    if ((SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0) {
        return;
    }
    if (window->FullScreen()) {
        width = window->pictureWidth;
        height = window->pictureHeight;
        return;
    }
    SDL_GetWindowSize(window->sdl, &width, &height);
}

// Built from the window's actual area and the picture size; ClientFromWindow and WindowFromClient
// use it only for full-screen windows.
Letterbox WindowSystem::PictureBox(HWND window) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    return Letterbox(width, height, window->pictureWidth, window->pictureHeight);
}

POINT WindowSystem::ClientFromWindow(HWND window, POINT at) {
    return window->FullScreen() ? PictureBox(window).ToPicture(at) : at;
}

POINT WindowSystem::WindowFromClient(HWND window, POINT at) {
    return window->FullScreen() ? PictureBox(window).ToArea(at) : at;
}

std::vector<HWND> WindowSystem::LiveWindows() const {
    std::vector<HWND> live;
    for (const auto& record : windows_) {
        if (!record->destroyed) {
            live.push_back(record.get());
        }
    }
    return live;
}

// Appends, so messages come out in the order they were posted; the point is left at 0,0.
void WindowSystem::Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queue_.push_back({window, message, wParam, lParam, GetTickCount(), {0, 0}});
}

// Pumps first so that new SDL events join the queue, then returns the first matching message in
// queue order. Only a removed message updates keys_, so the key state follows the messages as the
// game takes them. WM_PAINT never sits in the queue: it is made here for the first window in
// windows_ that needs paint. Peek leaves needsPaint set even with PM_REMOVE, so the same paint
// keeps coming while the flag holds.
bool WindowSystem::Peek(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    PumpEvents();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (!InFilter(*it, window, filterMin, filterMax)) {
            continue;
        }
        *message = *it;
        if ((remove & PM_REMOVE) != 0) {
            queue_.erase(it);
            keys_.Apply(message->message, message->wParam, message->lParam);
        }
        return true;
    }
    // A window that needs painting gets WM_PAINT once nothing else is waiting.
    for (const auto& record : windows_) {
        const MSG paint{record.get(), WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
        if (!record->destroyed && record->needsPaint && InFilter(paint, window, filterMin, filterMax)) {
            *message = paint;
            return true;
        }
    }
    return false;
}

void WindowSystem::PumpEvents() {
    if (!video_) {
        return;
    }
    SDL_PumpEvents();
    // Drains SDL's queue in batches of 32 until it is empty, translating events in arrival order.
    SDL_Event events[32];
    int n = 0;
    while ((n = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < n; ++i) {
            Translate(events[i]);
        }
    }
}

void WindowSystem::Translate(const SDL_Event& event) {
    WindowEvent in;
    HWND target = nullptr;
    bool mouse = false;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        in.kind = event.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp;
        const SDL_Keysym& key = event.key.keysym;
        in.virtualKey = VirtualKeyFromSdl(key.sym, key.scancode);
        ScanCodeOfVirtualKey(in.virtualKey, IsRightHandSdlKey(key.scancode), in.scanCode, in.extended);
        in.modifiers = ModifiersOf(key.mod);
        // modState_ changes only on key events; mouse events take their modifiers from it.
        modState_ = key.mod;
        in.repeat = event.key.repeat != 0;
        target = FromSdlId(event.key.windowID);
        break;
    }
    case SDL_TEXTINPUT:
        in.kind = WindowEventKind::Text;
        in.text = event.text.text;
        target = FromSdlId(event.text.windowID);
        break;
    case SDL_MOUSEMOTION:
        in.kind = WindowEventKind::MouseMove;
        in.x = event.motion.x;
        in.y = event.motion.y;
        in.modifiers = ModifiersOf(modState_);
        target = FromSdlId(event.motion.windowID);
        mouse = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        in.kind = event.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::ButtonDown : WindowEventKind::ButtonUp;
        in.button = event.button.button;
        in.clicks = event.button.clicks;
        in.x = event.button.x;
        in.y = event.button.y;
        in.modifiers = ModifiersOf(modState_);
        target = FromSdlId(event.button.windowID);
        mouse = true;
        break;
    case SDL_MOUSEWHEEL:
        in.kind = WindowEventKind::Wheel;
        // A flipped wheel is negated, so a positive value always means the same physical
        // direction.
        in.wheel =
            event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.preciseY : event.wheel.preciseY;
        in.x = event.wheel.mouseX;
        in.y = event.wheel.mouseY;
        in.modifiers = ModifiersOf(modState_);
        target = FromSdlId(event.wheel.windowID);
        mouse = true;
        break;
    case SDL_WINDOWEVENT:
        target = FromSdlId(event.window.windowID);
        if (target == nullptr) {
            return;
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
            in.kind = WindowEventKind::Shown;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            in.kind = WindowEventKind::Exposed;
            break;
        case SDL_WINDOWEVENT_MOVED:
            // A full-screen window stays at the origin of the screen its picture makes.
            in.kind = WindowEventKind::Moved;
            in.screenX = target->FullScreen() ? 0 : event.window.data1;
            in.screenY = target->FullScreen() ? 0 : event.window.data2;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The client size as it is once the pumped events are in (a full-screen window's is its
            // picture's), so a size the window has already left again is never passed on.
            in.kind = WindowEventKind::Resized;
            // Example: with 800×600 already reported, an SDL change to 800×600 is dropped. After
            // minimizing, the reported size is -1, so any size after restoring passes.
            ClientSize(target, in.width, in.height);
            if (in.width == target->reportedWidth && in.height == target->reportedHeight) {
                return;
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            in.kind = WindowEventKind::Minimized;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            in.kind = event.window.event == SDL_WINDOWEVENT_MAXIMIZED ? WindowEventKind::Maximized
                                                                      : WindowEventKind::Restored;
            if (target->FullScreen()) {
                in.width = target->pictureWidth;
                in.height = target->pictureHeight;
            } else {
                SDL_GetWindowSize(target->sdl, &in.width, &in.height);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            in.kind = WindowEventKind::FocusGained;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            in.kind = WindowEventKind::FocusLost;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            in.kind = WindowEventKind::Close;
            break;
        default:
            return;
        }
        break;
    case SDL_QUIT:
        // An interrupt from the terminal or the session: ask the first window to close.
        if (HWND first = FirstLive(); first != nullptr) {
            // The game gets WM_CLOSE and decides for itself whether to quit.
            Post(first, WM_CLOSE, 0, 0);
        }
        return;
    default:
        return;
    }
    // The position is moved from the target window into the capturing one. Example: (10,20) in a
    // window at (100,100), captured by a window at (50,80), becomes (60,40). With no target, the
    // event's own coordinates are shifted from an origin of 0,0.
    if (mouse && capture != nullptr && capture != target && IsLive(capture)) {
        // The capturing window gets the mouse, in its own client coordinates.
        int fromX = 0;
        int fromY = 0;
        int toX = 0;
        int toY = 0;
        if (target != nullptr) {
            SDL_GetWindowPosition(target->sdl, &fromX, &fromY);
        }
        SDL_GetWindowPosition(capture->sdl, &toX, &toY);
        in.x += fromX - toX;
        in.y += fromY - toY;
        target = capture;
    }
    // Events that name no known window, such as keys while no window has focus, go to the first
    // live window.
    if (target == nullptr) {
        target = FirstLive();
    }
    if (!IsLive(target)) {
        return;
    }
    // Done after the capture redirect, so the coordinates end in the final window's client space
    // (picture coordinates when full screen).
    if (mouse) {
        const POINT client = ClientFromWindow(target, {in.x, in.y});
        in.x = client.x;
        in.y = client.y;
    }
    if (in.kind == WindowEventKind::Wheel && !target->FullScreen()) {
        // The wheel carries the window's screen position; a full-screen window's is left
        // untouched, since its client area starts at the screen origin.
        SDL_GetWindowPosition(target->sdl, &in.screenX, &in.screenY);
    }
    // scratch_ is reused across events; it is cleared so that only this event's messages are
    // delivered.
    scratch_.clear();
    target->translator.Translate(in, scratch_);
    Deliver(target, scratch_);
}

// WM_PAINT only sets the flag, so several paint requests merge into one WM_PAINT from Peek.
// WM_SETCURSOR's wParam is replaced with the window handle. WM_SIZE updates the reported size,
// with -1 for a minimized window so that the next real size always counts as a change.
void WindowSystem::Deliver(HWND window, const std::vector<TranslatedMessage>& messages) {
    for (const TranslatedMessage& m : messages) {
        if (m.message == WM_PAINT) {
            window->needsPaint = true;
            continue;
        }
        WPARAM wParam = m.wParam;
        if (m.message == WM_SETCURSOR) {
            wParam = reinterpret_cast<WPARAM>(window);
        }
        if (m.message == WM_SIZE) {
            const bool minimized = wParam == SIZE_MINIMIZED;
            window->reportedWidth = minimized ? -1 : GET_X_LPARAM(m.lParam);
            window->reportedHeight = minimized ? -1 : GET_Y_LPARAM(m.lParam);
        }
        Post(window, m.message, wParam, m.lParam);
    }
}

void WindowSystem::ApplyCursor() {
    if (!video_) {
        return;
    }
    // Visible only while the show count is non-negative and a cursor is chosen. The SDL cursor is
    // made on first use and kept in the HCURSOR; if making it fails, the cursor is still shown
    // with whatever SDL had set.
    const bool visible = cursorCount >= 0 && cursor != nullptr;
    if (visible) {
        if (cursor->cursor == nullptr) {
            cursor->cursor = SDL_CreateSystemCursor(cursor->shape);
        }
        if (cursor->cursor != nullptr) {
            SDL_SetCursor(cursor->cursor);
        }
    }
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// One handle per shape, created once and kept until the object is destroyed; its SDL cursor is
// made later by ApplyCursor.
HCURSOR WindowSystem::SystemCursor(SDL_SystemCursor shape) {
    for (const auto& cursor : cursors_) {
        if (cursor->shape == shape) {
            return cursor.get();
        }
    }
    cursors_.push_back(std::make_unique<HCURSOR__>(HCURSOR__{shape, nullptr}));
    return cursors_.back().get();
}

} // namespace platform
