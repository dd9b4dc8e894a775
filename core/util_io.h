#pragma once
// Readers of whole files: CUtilIOBase keeps the first error and an optional close callback;
// CUtilIOBinRead adds byte, block, text and line reading over a position and a size.

#include <cstdint>
#include <string>

namespace core {

// Called by the destructor with (0, 0, 666, user value).
using UtilIOCloseCallback = void (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);

class CUtilIOBase {
public:
    CUtilIOBase(UtilIOCloseCallback onClose, std::uintptr_t user) : onClose_(onClose), user_(user) {}
    virtual ~CUtilIOBase();
    CUtilIOBase(const CUtilIOBase&) = delete;
    CUtilIOBase& operator=(const CUtilIOBase&) = delete;

    virtual void SetNativeOrder(bool native) { nativeOrder_ = native; }
    virtual bool GetNativeOrder() const { return nativeOrder_; }
    virtual const char* GetError() const { return error_; }
    // Keeps only the first error.
    virtual void SetError(const char* text);

protected:
    void RunCloseCallback();

private:
    UtilIOCloseCallback onClose_ = nullptr;
    std::uintptr_t user_ = 0;
    char* error_ = nullptr;
    bool nativeOrder_ = true;
};

class CUtilIOBinRead : public CUtilIOBase {
public:
    using CUtilIOBase::CUtilIOBase;

    // Prefixes the text with "%08x/%08x: " (position and size).
    void SetError(const char* text) override;
    virtual std::uint32_t GetPosition() const = 0;
    virtual std::uint32_t GetSize() const = 0;
    // 0..255, or -1 at the end.
    virtual int ReadByte() = 0;
    // Up to `count` bytes; with `swap` on a reader whose native-order flag is off, the bytes read
    // are reversed. Nothing once an error is set.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count, bool swap);
    // Bytes up to the first zero byte or the end.
    virtual std::string ReadAll();
    // One line; "\r\n" and "\n\r" are one line end; a zero byte or Ctrl-Z ends the line unkept.
    // The end of data sets the error "Reached EOF".
    virtual std::string ReadLine();
    virtual void Skip(std::int32_t delta) = 0;
    virtual std::uint32_t Tell() const { return GetPosition(); }
    virtual std::uint32_t Length() const { return GetSize(); }
    virtual void Seek(std::uint32_t position) = 0;
};

} // namespace core
