#include "game/saved_file.h"

#include "core/trace.h"
#include "platform/sys/file_commit.h"
#include "platform/sys/module_path.h"
#include "platform/sys/path_map.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Copies of a file to keep are tried under these many names before the save is given up.
constexpr int kKeptCopyNames = 99;

// The files read but not taken as they are, by their paths.
std::set<std::string>& FilesToKeep() {
    static std::set<std::string> files;
    return files;
}

std::uint32_t g_failedSaves = 0;
std::string g_lastFailedSave;

std::string TemporaryPath(const std::string& path) {
    return path + ".tmp";
}

// The path as the player's system writes it, for the traces.
std::string Shown(const std::string& path) {
    return platform::NativePath(path);
}

// Why the last file call failed, as the system says it.
std::string Reason(int error) {
    return error != 0 ? std::strerror(error) : "unknown reason";
}

// The file's name without its folder.
std::string FileName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool Failed(const std::string& path) {
    ++g_failedSaves;
    g_lastFailedSave = FileName(path);
    return false;
}

// Keeps the file at `path` under the first free name "<path>.damaged", "<path>.damaged2", ...: a
// second name for the same data where the file system allows it, else a copy, flushed to the disk
// with its folder before the save goes on. The name kept, or empty when no copy could be made.
std::string KeepCopy(const std::string& path) {
    const fs::path from = platform::NativePath(path);
    for (int n = 1; n <= kKeptCopyNames; ++n) {
        const std::string suffix = n == 1 ? ".damaged" : ".damaged" + std::to_string(n);
        const fs::path to = platform::NativePath(path + suffix);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(to, ec))) {
            continue;
        }
        fs::create_hard_link(from, to, ec);
        if (ec) {
            ec.clear();
            if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec ||
                !platform::FlushWrittenFileToDisk((path + suffix).c_str())) {
                fs::remove(to, ec);
                return {};
            }
        }
        return FileName(path) + suffix;
    }
    return {};
}

} // namespace

std::string SavedFilePath(const char* fileName) {
    char module[kSavedFilePathLimit + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, module, static_cast<DWORD>(sizeof module));
    if (length == 0 || length > kSavedFilePathLimit - 1) {
        // A cut path would name some other folder.
        core::debug::TraceError("saved files: the executable's path is missing or too long\n");
        return {};
    }
    const std::string path(module, length);
    const std::size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos || fileName == nullptr) {
        return {};
    }
    return path.substr(0, cut) + "\\" + fileName;
}

SavedFileRead ReadSavedFile(const std::string& path, void* image, std::size_t size) {
    SavedFileRead result;
    if (path.empty() || image == nullptr) {
        return result;
    }
    errno = 0;
    std::FILE* file = platform::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        const int error = errno;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(platform::NativePath(path), ec))) {
            KeepBeforeSavingOver(path, "can't open the file (" + Reason(error) + ")");
        }
        return result;
    }
    // Read aside first, so that a read that fails part way leaves the record as it was.
    std::vector<unsigned char> bytes(size);
    errno = 0;
    const std::size_t got = std::fread(bytes.data(), 1, size, file);
    if (got < size && std::ferror(file) != 0) {
        // Opened but not readable: a folder of that name, or a failing disk.
        const int error = errno;
        std::fclose(file);
        KeepBeforeSavingOver(path, "can't read the file (" + Reason(error) + ")");
        return result;
    }
    std::memcpy(image, bytes.data(), got);
    result.opened = true;
    result.bytes = got;
    result.longer = result.bytes == size && std::fgetc(file) != EOF;
    std::fclose(file);
    if (result.bytes < size) {
        KeepBeforeSavingOver(path, "only " + std::to_string(result.bytes) + " of " + std::to_string(size) +
                                       " bytes; the rest reads 0");
    } else if (result.longer) {
        KeepBeforeSavingOver(path, "longer than " + std::to_string(size) + " bytes; the rest is left out");
    }
    return result;
}

void KeepBeforeSavingOver(const std::string& path, const std::string& why) {
    if (path.empty()) {
        return;
    }
    core::debug::TraceError("saved files: %s: %s; the file is kept beside it before it is saved over\n",
                            Shown(path).c_str(), why.c_str());
    FilesToKeep().insert(path);
}

bool WriteSavedFileTemporary(const std::string& path, const void* image, std::size_t size) {
    if (path.empty()) {
        core::debug::TraceError("saved files: no folder to save in; nothing saved\n");
        return Failed(path);
    }
    const std::string temporary = TemporaryPath(path);
    errno = 0;
    std::FILE* file = platform::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        const int error = errno;
        core::debug::TraceError("saved files: can't write file: %s (%s); nothing saved, %s stays as it was\n",
                                Shown(temporary).c_str(), Reason(error).c_str(), FileName(path).c_str());
        return Failed(path);
    }
    errno = 0;
    bool ok = std::fwrite(image, 1, size, file) == size;
    ok = platform::FlushFileToDisk(file) && ok;
    const int error = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        platform::RemoveFile(temporary.c_str());
        core::debug::TraceError("saved files: can't write file: %s (%s); nothing saved, %s stays as it was\n",
                                Shown(temporary).c_str(), Reason(error != 0 ? error : errno).c_str(),
                                FileName(path).c_str());
        return Failed(path);
    }
    return true;
}

bool CommitSavedFile(const std::string& path) {
    if (path.empty()) {
        return Failed(path);
    }
    const std::string temporary = TemporaryPath(path);
    if (FilesToKeep().count(path) != 0) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(platform::NativePath(path), ec))) {
            const std::string kept = KeepCopy(path);
            if (kept.empty()) {
                platform::RemoveFile(temporary.c_str());
                core::debug::TraceError("saved files: can't keep a copy of %s; nothing saved over it\n",
                                        Shown(path).c_str());
                return Failed(path);
            }
            core::debug::TraceError("saved files: the old %s is kept as %s\n", FileName(path).c_str(),
                                    kept.c_str());
        }
        FilesToKeep().erase(path);
    }
    errno = 0;
    if (!platform::ReplaceFile(temporary.c_str(), path.c_str())) {
        const int error = errno;
        platform::RemoveFile(temporary.c_str());
        core::debug::TraceError("saved files: can't replace file: %s (%s); nothing saved\n",
                                Shown(path).c_str(), Reason(error).c_str());
        return Failed(path);
    }
    return true;
}

bool WriteSavedFile(const std::string& path, const void* image, std::size_t size) {
    return WriteSavedFileTemporary(path, image, size) && CommitSavedFile(path);
}

std::uint32_t FailedSaveCount() {
    return g_failedSaves;
}

std::string LastFailedSaveName() {
    return g_lastFailedSave;
}
