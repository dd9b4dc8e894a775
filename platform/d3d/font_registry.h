#pragma once
// The program's font table, in the manner of the Windows font calls: font files and font bytes
// held in memory are registered and removed again, and text drawing finds a face by its family
// name. Families not registered here come from the system through fontconfig, which maps
// well-known family names to metric-compatible free faces.

#include "platform/sys/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Registers the faces of a font file image. The bytes are copied, so the caller may free them at
// once. Returns a handle for RemoveFontMemResourceEx, or null when the bytes hold no usable face;
// the number of faces added goes to *fontCount (when given).
void* AddFontMemResourceEx(const void* data, DWORD size, void* reserved, DWORD* fontCount);
BOOL RemoveFontMemResourceEx(void* handle);

// Registers the faces of a font file; returns the number of faces added (0 on failure).
// Each successful call must be balanced by one RemoveFontResourceA with the same path.
int AddFontResourceA(const char* path);
BOOL RemoveFontResourceA(const char* path);

namespace platform::fonts {

// Where a face's outlines come from.
struct FaceSource {
    std::string path;                                       // a font file, or empty
    std::shared_ptr<const std::vector<std::uint8_t>> bytes; // a font image in memory, or null
    int faceIndex = 0;
    bool syntheticBold = false;   // the face is lighter than asked for: embolden
    bool syntheticItalic = false; // the face is upright but italic was asked for: slant

    bool IsValid() const { return !path.empty() || bytes != nullptr; }
};

// Finds the face of a family (compared without regard to ASCII case) nearest to a weight (100 to
// 900, 400 regular, 700 bold) and slant. Registered faces come first; then the system's.
bool FindFace(const std::string& family, int weight, bool italic, FaceSource* out);

// Whether the family has a face registered through the calls above.
bool IsFamilyRegistered(const std::string& family);

} // namespace platform::fonts
