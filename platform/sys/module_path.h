#pragma once
// The executable module and the process: the module handle type, the executable's path, and the
// process calls the game makes. Paths handed to the game are written the Windows way, with '\\'
// between the parts, so the game can cut them at the last backslash and append its own "\\name";
// platform::NativePath turns them back into POSIX paths when a file is opened.

#include "platform/sys/wintypes.h"

using HANDLE = void*;
using DWORD_PTR = std::uintptr_t;

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// The full path of the running executable (module must be null: only the executable is a module
// here). Copies at most size - 1 characters and a terminator. Returns the number of characters
// copied without the terminator; when the buffer is too small the path is cut, terminated, and
// size is returned. 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// The current process, as a pseudo-handle that needs no closing.
HANDLE GetCurrentProcess();

// Accepted and ignored: pinning the process to one processor on Linux would also pin the sound
// mixer's and the GL driver's threads, and the monotonic clock is consistent across processors.
BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask);
