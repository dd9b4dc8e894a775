// Another program on the display, for the clipboard test: it puts a text on the desktop's
// clipboard and says "set"; when it reads "read" on its input it prints the clipboard's text and
// ends. It keeps answering the display's requests meanwhile, as a desktop program does.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 2;
    }
    SDL_SetClipboardText(argv[1]);
    // Asking for it back waits for the display to have made this program the owner.
    for (int tries = 0; tries < 100 && SDL_HasClipboardText() != SDL_TRUE; ++tries) {
        SDL_Delay(5);
    }
    std::printf("set\n");
    std::fflush(stdout);
    char command[64] = {};
    for (int waited = 0; waited < 1000; ++waited) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 10) > 0 && read(STDIN_FILENO, command, sizeof command - 1) > 0) {
            char* text = SDL_GetClipboardText();
            std::printf("%s\n", text != nullptr ? text : "");
            std::fflush(stdout);
            SDL_free(text);
            SDL_Quit();
            return 0;
        }
    }
    SDL_Quit();
    return 1;
}
