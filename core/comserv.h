#pragma once
// The component registry. A factory is registered under a pair of four-character codes
// (category, implementation); ComservCreate makes a component by that pair. Every component
// derives from CComservBase, whose Query finds or makes sub-components by id.
//
//     core::ComservRegister(core::FourCC("SND"), core::FourCC("OPAL"), "CSoundOpenAL", &MakeSound);
//     core::CComservBase* sound = core::ComservCreate(core::FourCC("SND"), core::FourCC("OPAL"));
//     ...
//     core::ComservShutdown();

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core::stream {
class BinaryIOBase;
}

namespace core {

using ComservId = std::uint32_t;

class CComservBase {
public:
    CComservBase() = default;
    CComservBase(const CComservBase&) = delete;
    CComservBase& operator=(const CComservBase&) = delete;
    // Removes the instance from the live list of ComservCreate.
    virtual ~CComservBase();

    virtual ComservId GetCategoryId() = 0;
    virtual ComservId GetInterfaceId() = 0;
    virtual ComservId GetImplementationId() = 0;
    virtual void Select(ComservId id) = 0;
    virtual CComservBase* TakeSelected() = 0;
    virtual CComservBase* Create(ComservId id) = 0;
    // Select(id), then TakeSelected; when that gives null, Create(id).
    virtual CComservBase* Query(ComservId id);
    virtual void Release() = 0;
    virtual void Save(stream::BinaryIOBase* out);
    virtual void Load(stream::BinaryIOBase* in);
};

using ComservFactory = CComservBase* (*)(ComservId category, ComservId implementation);

// Registers a factory; a pair already present keeps its first entry. Always returns 0.
int ComservRegister(ComservId category, ComservId implementation, const char* name, ComservFactory factory);
// Makes a component by its pair (null when the pair is unknown or the factory fails) and
// reports it on the debugger output.
CComservBase* ComservCreate(ComservId category, ComservId implementation);
// Frees the table.
void ComservShutdown();

// The registry table, for inspection: entries are sorted by category, then implementation.
struct ComservEntry {
    ComservId category;
    ComservId implementation;
    const char* name; // not copied
    ComservFactory factory;
};
std::size_t ComservEntryCount();
// An index past the end gives an empty entry (codes 0, no factory).
const ComservEntry& ComservEntryAt(std::size_t index);

// The components made by ComservCreate that still exist.
const std::vector<CComservBase*>& ComservLiveList();

} // namespace core
