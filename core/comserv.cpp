/*
 * Keeps a process-wide registry of component factories in one growable array, kept sorted by
 * (category, implementation). ComservRegister and ComservCreate both find a pair in it by binary
 * search. Alongside it is a list of every component ComservCreate has made that still exists; the
 * CComservBase destructor takes an instance back off that list. ComservShutdown frees only the
 * table and leaves the live list as it is.
 */
#include "core/comserv.h"

#include "core/alloc_tagged.h"
#include "core/fourcc.h"
#include "platform/sys/debug_output.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace core {
namespace {

// The table grows by this many entries at a time.
constexpr std::size_t kGrowBy = 20;

// count entries are in use out of capacity allocated, and the first count entries stay in
// EntryLess order.
struct ComservTable {
    ComservEntry* entries = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

// Made on first call, so it exists whatever order static initialisers run in; the same holds for
// the live list below.
ComservTable& Table() {
    static ComservTable table;
    return table;
}

std::vector<CComservBase*>& LiveList() {
    static std::vector<CComservBase*> live;
    return live;
}

// Orders by category first, then implementation; for example (1, 9) sorts before (2, 0).
bool EntryLess(const ComservEntry& e, std::pair<ComservId, ComservId> key) {
    return e.category != key.first ? e.category < key.first : e.implementation < key.second;
}

// The code's four bytes in memory order (lowest first), as far as they are text.
std::string CodeText(ComservId id) {
    std::string text;
    // Stops at the first zero byte, so a code whose top byte is zero gives three characters.
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((id >> (8 * i)) & 0xFFu);
        if (c == '\0') {
            break;
        }
        text += c;
    }
    return text;
}

} // namespace

// Moves the last pointer into the hole and pops it, so the live list does not keep its order; an
// instance not on the list is left alone.
CComservBase::~CComservBase() {
    std::vector<CComservBase*>& live = LiveList();
    auto it = std::find(live.begin(), live.end(), this);
    if (it != live.end()) {
        *it = live.back();
        live.pop_back();
    }
}

CComservBase* CComservBase::Query(ComservId id) {
    Select(id);
    CComservBase* found = TakeSelected();
    return found != nullptr ? found : Create(id);
}

void CComservBase::Save(stream::BinaryIOBase*) {}

void CComservBase::Load(stream::BinaryIOBase*) {}

int ComservRegister(ComservId category, ComservId implementation, const char* name, ComservFactory factory) {
    ComservTable& t = Table();
    const auto key = std::make_pair(category, implementation);
    ComservEntry* end = t.entries + t.count;
    // lower_bound gives the first entry not below the key: either the pair itself or the slot
    // where it must go to keep the order.
    ComservEntry* at = std::lower_bound(t.entries, end, key, EntryLess);
    if (at != end && at->category == category && at->implementation == implementation) {
        // A duplicate pair is ignored, and the first registration's name and factory stay.
        return 0;
    }
    const std::size_t index = static_cast<std::size_t>(at - t.entries);
    if (t.count == t.capacity) {
        const std::size_t capacity = t.capacity + kGrowBy;
        // Grows by kGrowBy entries; when the allocation fails, nothing is registered and the
        // caller still gets 0.
        void* grown = ReallocTagged(t.entries, capacity * sizeof(ComservEntry), FourCC("CSRV"), 0, 0);
        if (grown == nullptr) {
            return 0;
        }
        t.entries = static_cast<ComservEntry*>(grown);
        t.capacity = capacity;
    }
    // Shifts the tail up one slot. With (A,1),(A,3) held and (A,2) new, index is 1, (A,3) moves to
    // slot 2 and the new entry fills slot 1.
    std::copy_backward(t.entries + index, t.entries + t.count, t.entries + t.count + 1);
    t.entries[index] = ComservEntry{category, implementation, name, factory};
    ++t.count;
    return 0;
}

CComservBase* ComservCreate(ComservId category, ComservId implementation) {
    // Built before the lookup, so both the found and the not-found report start with the codes.
    std::string line = "Create " + CodeText(category) + "/" + CodeText(implementation);
    ComservTable& t = Table();
    const auto key = std::make_pair(category, implementation);
    ComservEntry* end = t.entries + t.count;
    ComservEntry* at = std::lower_bound(t.entries, end, key, EntryLess);
    if (at == end || at->category != category || at->implementation != implementation) {
        OutputDebugStringA((line + " -> not found\n").c_str());
        return nullptr;
    }
    OutputDebugStringA((line + " " + (at->name != nullptr ? at->name : "") + "\n").c_str());
    // A null factory gives null, and nothing goes on the live list.
    CComservBase* made = at->factory != nullptr ? at->factory(category, implementation) : nullptr;
    if (made != nullptr) {
        LiveList().push_back(made);
    }
    return made;
}

void ComservShutdown() {
    ComservTable& t = Table();
    std::free(t.entries);
    // Zeroes count and capacity too, so a later ComservRegister starts a fresh allocation.
    t = ComservTable{};
}

std::size_t ComservEntryCount() {
    return Table().count;
}

const ComservEntry& ComservEntryAt(std::size_t index) {
    static const ComservEntry kNone{0, 0, nullptr, nullptr};
    const ComservTable& t = Table();
    return index < t.count ? t.entries[index] : kNone;
}

const std::vector<CComservBase*>& ComservLiveList() {
    return LiveList();
}

} // namespace core
