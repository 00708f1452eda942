// One simulated host for a whole fuzzing run: made at the first input and
// handed to the add-on as the host does when it loads the module; withdrawn
// and removed, with its sandbox, when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "HostSim.h"

namespace fuzz {

sim::HostSim& Host();

// Counts what the add-on holds of the host's memory when an input starts, and
// aborts (a finding) when the input left more behind.
class LeakCheck {
public:
    explicit LeakCheck(const char* reader);
    ~LeakCheck();

private:
    const char* reader;
    size_t handles;
    size_t blocks;
    int badReleases;
};

// Runs the reader on the input inside a LeakCheck. The first call runs it on
// the empty input before, and sets aside what that left as the module's own
// state (globals made on first use).
template <typename Reader>
int Run(const char* name, const uint8_t* data, size_t size, Reader reader)
{
    static const bool warmed = [&] {
        Host();
        reader(nullptr, size_t(0));
        Host().Mem().SetAsideModuleState();
        return true;
    }();
    (void)warmed;
    LeakCheck check(name);
    reader(data, size);
    return 0;
}

// The user's answers to a command's questions, taken from the input's first
// bytes (0 once they run out); the bytes after them are the file.
class Answers {
public:
    Answers(const uint8_t* data, size_t size, size_t count);
    uint8_t Next() { return used < count ? data[used++] : 0; }
    // A number from the next byte: 0 for 0, else up to limit on a log scale.
    double Distance(double limit);
    const uint8_t* File() const { return count < size ? data + count : nullptr; }
    size_t FileSize() const { return count < size ? size - count : 0; }

private:
    const uint8_t* data;
    size_t size;
    size_t count;
    size_t used = 0;
};

// Puts each file into the host's file system and, when the command ends,
// drops what it left: the script entries it did not reach, the elements it
// made and the files.
class CommandScene {
public:
    CommandScene() = default;
    ~CommandScene();
    CommandScene(const CommandScene&) = delete;
    CommandScene& operator=(const CommandScene&) = delete;
    void PutFile(const char* path, const uint8_t* bytes, size_t size);

private:
    std::string paths[3];
    int count = 0;
};

}  // namespace fuzz
