#pragma once
// The resident memory of a running process, whole and by where it lies, read from /proc: the
// software rasteriser's compiler (libLLVM), the GL driver, the heap, other anonymous memory
// (thread stacks, driver buffers) and every other file mapped. Shared by the start-up and demo
// benchmarks.

#include <sys/types.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

namespace benchmem {

enum Part { kLlvm, kDriver, kHeap, kAnon, kFiles, kPartCount };
constexpr const char* kPartNames[kPartCount] = {"llvm_mb", "gl_driver_mb", "heap_mb", "anon_mb", "files_mb"};

inline double ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

// Sums the resident kB of every mapping of /proc/pid/smaps into the parts.
inline void ResidentParts(pid_t pid, double* partMb) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    Part part = kAnon;
    while (std::getline(smaps, line)) {
        if (line.empty()) {
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(line[0])) != 0 && line.find('-') < line.find(' ')) {
            const std::size_t slash = line.find('/');
            const std::string name = slash != std::string::npos ? line.substr(slash) : "";
            part = line.find("[heap]") != std::string::npos    ? kHeap
                   : name.empty()                              ? kAnon
                   : name.find("libLLVM") != std::string::npos ? kLlvm
                   : name.find("/dri/") != std::string::npos   ? kDriver
                                                               : kFiles;
        } else if (line.rfind("Rss:", 0) == 0) {
            partMb[part] += std::strtod(line.c_str() + 4, nullptr) / 1024.0;
        }
    }
}

} // namespace benchmem
