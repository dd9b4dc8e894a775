#pragma once
// The scratch folder of a fuzz target: where it writes the input (and what the input is read
// with) as files. One private folder per process, made on first use in $TMPDIR (or /tmp) as
// kb-fuzz-PID-XXXXXX, and removed with everything in it when the process exits: libFuzzer leaves
// through exit() at the end of a -max_total_time run or of a list of inputs, so the static
// destructor runs. After a crash the folder stays; the crash input is written where libFuzzer
// writes it, in the folder the fuzzer was started in.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fuzzscratch {

class ScratchFolder {
public:
    ScratchFolder() : owner_(getpid()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr ? tmp : "/tmp") + "/kb-fuzz-" + std::to_string(owner_) + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (const char* made = mkdtemp(buffer.data()); made != nullptr) {
            path_ = made;
        }
    }
    // Only the process that made the folder removes it.
    ~ScratchFolder() {
        if (!path_.empty() && getpid() == owner_) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, or "." when it could not be made.
    std::string Path() const { return path_.empty() ? std::string(".") : path_; }

private:
    pid_t owner_;
    std::string path_;
};

// The process's scratch folder, made on the first call.
inline std::string FolderPath() {
    static const ScratchFolder folder;
    return folder.Path();
}

// A file in the process's scratch folder.
inline std::string ScratchFile(const char* name) {
    return FolderPath() + "/" + name;
}

} // namespace fuzzscratch
