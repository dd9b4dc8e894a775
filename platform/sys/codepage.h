#pragma once
// Text conversion between the narrow code page and UTF-16. On this platform the narrow
// ("ANSI") code page is UTF-8. Semantics follow the Windows calls: a source length of -1 means
// "up to and including the terminator"; a destination size of 0 asks for the needed size in
// units; the result is the number of units written (or needed), 0 on failure. Ill-formed input
// becomes U+FFFD (wide) or '?' (narrow); no error is reported.

#include "platform/sys/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLength, char16_t* dst,
                        int dstSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcLength, char* dst,
                        int dstSize, const char* defaultChar, BOOL* usedDefaultChar);
