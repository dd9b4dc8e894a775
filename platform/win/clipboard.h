#pragma once
// The clipboard, for UTF-16 text (CF_UNICODETEXT) in movable memory blocks. Text set here is
// handed to the desktop's clipboard when the clipboard is closed, and read from there; without a
// display it stays in the process.

#include "platform/win/global_memory.h"
#include "platform/win/window.h"

constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The text as a block that stays the clipboard's until the clipboard is closed; null when there
// is no text (or the format is not CF_UNICODETEXT, or the clipboard is not open).
HGLOBAL GetClipboardData(UINT format);
// Takes ownership of the block (a terminated UTF-16 text).
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);

namespace platform {

// Keeps the clipboard's text inside the process even when there is a display (a clipboard of
// the program's own, for tests); false links it to the desktop's clipboard again.
void KeepClipboardInProcess(bool keep);

} // namespace platform
