// Loaded into a program under test with LD_PRELOAD: when the program presents its first frame
// (its first SDL_GL_SwapWindow has returned), the probe writes the monotonic clock in
// nanoseconds, 8 bytes, to the file descriptor named by KB_PRESENT_FD. The start-up benchmark
// measures from just before the exec to that moment. With KB_FRAMES_FD it writes the clock to that
// descriptor after every frame, so the demo benchmark can time the frames of the running game.

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static bool reported = false;
    static const char* const frames = std::getenv("KB_FRAMES_FD");
    real(window);
    if (reported && frames == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (frames != nullptr) {
        [[maybe_unused]] const ssize_t written = write(std::atoi(frames), &ns, sizeof ns);
    }
    if (reported) {
        return;
    }
    reported = true;
    const char* fd = std::getenv("KB_PRESENT_FD");
    if (fd == nullptr) {
        return;
    }
    [[maybe_unused]] const ssize_t written = write(std::atoi(fd), &ns, sizeof ns);
}
