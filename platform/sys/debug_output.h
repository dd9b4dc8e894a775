#pragma once
// The debugger output channel. There is no attached debugger to talk to here, so the text goes
// to standard error, where a developer running the game from a terminal sees it.

void OutputDebugStringA(const char* text);
