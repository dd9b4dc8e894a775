#include "game/saved_file.h"

#include "core/trace.h"
#include "platform/sys/file_commit.h"
#include "platform/sys/module_path.h"
#include "platform/sys/path_map.h"

#include <cstdio>

namespace {

std::string TemporaryPath(const std::string& path) {
    return path + ".tmp";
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
    std::FILE* file = platform::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return result;
    }
    result.opened = true;
    result.bytes = std::fread(image, 1, size, file);
    result.longer = result.bytes == size && std::fgetc(file) != EOF;
    std::fclose(file);
    return result;
}

bool WriteSavedFileTemporary(const std::string& path, const void* image, std::size_t size) {
    if (path.empty()) {
        core::debug::TraceError("saved files: no folder to save in; nothing saved\n");
        return false;
    }
    const std::string temporary = TemporaryPath(path);
    std::FILE* file = platform::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        core::debug::TraceError("saved files: can't write file: %s\n", temporary.c_str());
        return false;
    }
    bool ok = std::fwrite(image, 1, size, file) == size;
    ok = platform::FlushFileToDisk(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        platform::RemoveFile(temporary.c_str());
        core::debug::TraceError("saved files: can't write file: %s; %s kept as it was\n", temporary.c_str(),
                                path.c_str());
    }
    return ok;
}

bool CommitSavedFile(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    const std::string temporary = TemporaryPath(path);
    if (!platform::ReplaceFile(temporary.c_str(), path.c_str())) {
        platform::RemoveFile(temporary.c_str());
        core::debug::TraceError("saved files: can't replace file: %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteSavedFile(const std::string& path, const void* image, std::size_t size) {
    return WriteSavedFileTemporary(path, image, size) && CommitSavedFile(path);
}
