/*
 * Keeps a process-wide list of font registrations, each holding the faces that FreeType read from
 * a font: memory images are keyed by a handle from a counter, and files by the path as given, with
 * a count of additions. FindFace first normalises the weight. It then picks the registered face
 * with the lowest score and falls back to fontconfig's best match only when no registered face has
 * the family. Either way it flags bold or italic synthesis when the face found is lighter or
 * upright. The FreeType library is made once on first use and shared by all readers.
 */
#include "platform/d3d/font_registry.h"

#include "platform/d3d/freetype_library.h"
#include "platform/sys/path_map.h"

#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>

namespace platform::fonts {

FT_Library FreeTypeLibrary() {
    // If FreeType fails to start, null is kept in the static, and every later call returns null
    // without trying again.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            made = nullptr;
        }
        return made;
    }();
    return library;
}

namespace {

struct RegisteredFace {
    std::string family;
    int weight = 400;
    bool italic = false;
    FaceSource source;
};

// One registration: a memory image (keyed by its handle) or a file (keyed by its path). A file
// may be registered more than once and then needs as many removals.
struct Registration {
    // Zero marks a file registration; memory handles start at 1.
    std::uintptr_t handle = 0;
    std::string path;
    int fileCount = 0;
    std::vector<RegisteredFace> faces;
};

std::vector<Registration>& Registrations() {
    static std::vector<Registration> list;
    return list;
}

// Handles are never reused, even after removal.
std::uintptr_t g_nextHandle = 1;

// Only ASCII letters fold: "Arial" matches "ARIAL", while bytes above 127 must be equal.
bool SameFamily(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Reads the family, weight and slant of every face in a font image.
std::vector<RegisteredFace> ReadFaces(const FaceSource& base) {
    std::vector<RegisteredFace> faces;
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr) {
        return faces;
    }
    // Starting at 1 opens face 0; its num_faces then sets the real count, so a collection of 3
    // faces reads indices 0, 1 and 2. A face that fails to open ends the loop but keeps the faces
    // read so far.
    long count = 1;
    for (long index = 0; index < count; ++index) {
        FT_Face face = nullptr;
        FT_Error error = 0;
        if (base.bytes) {
            error = FT_New_Memory_Face(library, base.bytes->data(), static_cast<FT_Long>(base.bytes->size()),
                                       index, &face);
        } else {
            error = FT_New_Face(library, base.path.c_str(), index, &face);
        }
        if (error != 0) {
            break;
        }
        count = face->num_faces;
        // Bitmap-only faces and faces without a family name are dropped, but they still use up
        // their index.
        if (face->family_name != nullptr && FT_IS_SCALABLE(face)) {
            RegisteredFace entry;
            entry.family = face->family_name;
            entry.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            entry.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ? 700 : 400;
            // The OS/2 weight class overrides the bold flag when it lies in 100 to 1000: a face
            // flagged bold with class 600 registers as 600.
            if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
                os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 100 &&
                os2->usWeightClass <= 1000) {
                entry.weight = os2->usWeightClass;
            }
            // The copy shares the bytes pointer, so all faces of one image use a single buffer.
            entry.source = base;
            entry.source.faceIndex = static_cast<int>(index);
            faces.push_back(std::move(entry));
        }
        FT_Done_Face(face);
    }
    return faces;
}

void MarkSynthesis(int wantWeight, bool wantItalic, int haveWeight, bool haveItalic, FaceSource* out) {
    // Asking for 700 from a 400 face flags bold, but asking for it from a 600 face does not.
    out->syntheticBold = wantWeight >= 600 && haveWeight < 600;
    out->syntheticItalic = wantItalic && !haveItalic;
}

bool FindRegistered(const std::string& family, int weight, bool italic, FaceSource* out) {
    const RegisteredFace* best = nullptr;
    int bestScore = 0;
    for (const Registration& reg : Registrations()) {
        for (const RegisteredFace& face : reg.faces) {
            if (!SameFamily(face.family, family)) {
                continue;
            }
            // Any wrong slant adds 1000, which is more than any weight gap of 1 to 1000. Wanting
            // 700 italic, a 400 italic face scores 300 and beats a 700 upright face at 1000. On a
            // tie the face registered earliest wins.
            const int score = std::abs(face.weight - weight) + (face.italic != italic ? 1000 : 0);
            if (best == nullptr || score < bestScore) {
                best = &face;
                bestScore = score;
            }
        }
    }
    if (best == nullptr) {
        return false;
    }
    *out = best->source;
    MarkSynthesis(weight, italic, best->weight, best->italic, out);
    return true;
}

bool FindSystem(const std::string& family, int weight, bool italic, FaceSource* out) {
    if (FcInit() == FcFalse) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // FcFontMatch returns its best match, which can be a face of another family.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The config and default substitutions must fill in the pattern before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    bool found = false;
    // The file string belongs to the match, so it is copied into the source before the match is
    // destroyed at the end.
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        FaceSource source;
        source.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
            source.faceIndex = index;
        }
        int fcWeight = FC_WEIGHT_REGULAR;
        // When the match lacks a weight or slant, regular and roman stay, and the synthesis flags
        // follow from those.
        FcPatternGetInteger(match, FC_WEIGHT, 0, &fcWeight);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        *out = source;
        // Any slant other than roman, oblique included, counts as italic.
        MarkSynthesis(weight, italic, FcWeightToOpenType(fcWeight), slant != FC_SLANT_ROMAN, out);
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

} // namespace

bool FindFace(const std::string& family, int weight, bool italic, FaceSource* out) {
    // Zero or negative weights mean regular; the clamp then limits large values, so 1200 becomes
    // 1000.
    if (weight <= 0) {
        weight = 400;
    }
    weight = std::clamp(weight, 1, 1000);
    return FindRegistered(family, weight, italic, out) || FindSystem(family, weight, italic, out);
}

bool IsFamilyRegistered(const std::string& family) {
    for (const Registration& reg : Registrations()) {
        for (const RegisteredFace& face : reg.faces) {
            if (SameFamily(face.family, family)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace platform::fonts

using platform::fonts::FaceSource;
using platform::fonts::Registration;
using platform::fonts::Registrations;

void* AddFontMemResourceEx(const void* data, DWORD size, void* /*reserved*/, DWORD* fontCount) {
    // Zeroed first so that every failure reports no faces.
    if (fontCount != nullptr) {
        *fontCount = 0;
    }
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    const auto* begin = static_cast<const std::uint8_t*>(data);
    FaceSource source;
    // The copy lets the caller free its bytes, and any FaceSource handed out keeps them alive
    // after removal.
    source.bytes = std::make_shared<const std::vector<std::uint8_t>>(begin, begin + size);
    Registration reg;
    reg.faces = platform::fonts::ReadFaces(source);
    if (reg.faces.empty()) {
        // A failed image takes no handle from the counter.
        return nullptr;
    }
    reg.handle = platform::fonts::g_nextHandle++;
    if (fontCount != nullptr) {
        *fontCount = static_cast<DWORD>(reg.faces.size());
    }
    Registrations().push_back(std::move(reg));
    return reinterpret_cast<void*>(Registrations().back().handle);
}

BOOL RemoveFontMemResourceEx(void* handle) {
    auto& list = Registrations();
    const auto key = reinterpret_cast<std::uintptr_t>(handle);
    auto it =
        std::find_if(list.begin(), list.end(), [key](const Registration& r) { return r.handle == key; });
    // Removing drops the faces from later lookups.
    if (key == 0 || it == list.end()) {
        return FALSE;
    }
    list.erase(it);
    return TRUE;
}

int AddFontResourceA(const char* path) {
    if (path == nullptr || *path == 0) {
        return 0;
    }
    auto& list = Registrations();
    for (Registration& reg : list) {
        // Paths compare as exact strings, so two spellings of one file make separate
        // registrations. A repeat only raises the count and returns the faces read the first time.
        if (reg.handle == 0 && reg.path == path) {
            ++reg.fileCount;
            return static_cast<int>(reg.faces.size());
        }
    }
    FaceSource source;
    // The file opens through its native path, but the registration keeps the path as given.
    source.path = platform::NativePath(path);
    Registration reg;
    reg.path = path;
    reg.fileCount = 1;
    reg.faces = platform::fonts::ReadFaces(source);
    if (reg.faces.empty()) {
        // A failed file is not recorded, so removing it returns FALSE.
        return 0;
    }
    list.push_back(std::move(reg));
    return static_cast<int>(list.back().faces.size());
}

BOOL RemoveFontResourceA(const char* path) {
    if (path == nullptr) {
        return FALSE;
    }
    auto& list = Registrations();
    auto it = std::find_if(list.begin(), list.end(),
                           [path](const Registration& r) { return r.handle == 0 && r.path == path; });
    if (it == list.end()) {
        return FALSE;
    }
    // Each removal undoes one addition: after two additions, one removal leaves the faces
    // registered.
    if (--it->fileCount <= 0) {
        list.erase(it);
    }
    return TRUE;
}
