#pragma once
// The client's files have fixed names in the current directory: a target that feeds one works
// in a scratch directory of its own and goes back afterwards, so that libFuzzer's relative
// corpus paths keep working.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

class ScratchDir {
public:
    explicit ScratchDir(const char* target) : back_(std::filesystem::current_path()) {
        static const std::filesystem::path dir = Make(target);
        std::filesystem::current_path(dir);
    }
    ~ScratchDir() { std::filesystem::current_path(back_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    static std::filesystem::path Make(const char* target) {
        std::filesystem::path d =
            "/tmp/fuzz_" + std::string(target) + "_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }
    std::filesystem::path back_;
};

// The input as the file the parser opens; false when it cannot be written.
inline bool WriteInput(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace fuzz
