// Another program on the display, for the clipboard tests: it puts the text of its argument on the
// desktop's clipboard and says "set"; then it reads commands from its input, one a line:
//   read          prints the clipboard's text
//   set TEXT      puts TEXT (possibly empty) on the clipboard and says "set"
//   quit          ends SDL (the clipboard it owns goes with it), says "gone" and ends
// It keeps answering the display's requests meanwhile, as a desktop program does.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Puts the text on the clipboard; asking for it back is a round trip to the display behind the
// ownership request, so the display has made this program the owner when "set" is said.
void Set(const char* text) {
    SDL_SetClipboardText(text);
    SDL_free(SDL_GetClipboardText());
    Say("set");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 2;
    }
    Set(argv[1]);
    std::string pending;
    for (int waited = 0; waited < 1000; ++waited) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        char chunk[256];
        ssize_t got = 0;
        if (poll(&input, 1, 10) <= 0 || (got = read(STDIN_FILENO, chunk, sizeof chunk)) <= 0) {
            if (got < 0 || (input.revents & POLLHUP) != 0) {
                break;
            }
            continue;
        }
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "read") {
                char* text = SDL_GetClipboardText();
                Say(text != nullptr ? text : "");
                SDL_free(text);
            } else if (command.rfind("set ", 0) == 0) {
                Set(command.c_str() + 4);
            } else if (command == "quit") {
                SDL_Quit();
                Say("gone");
                return 0;
            }
            waited = 0;
        }
    }
    SDL_Quit();
    return 1;
}
