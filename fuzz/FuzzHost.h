// One simulated host for a whole fuzzing run: made at the first input and
// handed to the add-on as the host does when it loads the module; withdrawn
// and removed, with its sandbox, when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace fuzz
