#include "FuzzHost.h"

#include <cstdio>
#include <cstdlib>

#include "SimInterface.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace fuzz {

namespace {

sim::HostSim* gHost = nullptr;

// At the end of the run the add-on's globals go first, then the host with
// its sandbox folder.
void RemoveHost()
{
    SetImportedFuncAddrs(nullptr);
    delete gHost;
    gHost = nullptr;
}

}  // namespace

sim::HostSim& Host()
{
    if (gHost == nullptr) {
        gHost = new sim::HostSim();
        SetImportedFuncAddrs(&gHost->Table());
        std::atexit(RemoveHost);
    }
    return *gHost;
}

LeakCheck::LeakCheck(const char* reader) : reader(reader)
{
    sim::HostSim& host = Host();
    // The record of calls and alerts would only grow over a long run.
    host.Log().Clear();
    host.UI().ClearAlerts();
    handles = host.Mem().LiveHandles();
    blocks = host.Mem().LiveBlocks();
    badReleases = host.Mem().BadReleases();
}

LeakCheck::~LeakCheck()
{
    sim::Memory& memory = Host().Mem();
    if (memory.LiveHandles() > handles || memory.LiveBlocks() > blocks ||
        memory.BadReleases() != badReleases) {
        std::fprintf(stderr,
                     "%s: host memory not released: handles %zu -> %zu, blocks %zu -> %zu, "
                     "bad releases %d -> %d\n",
                     reader, handles, memory.LiveHandles(), blocks, memory.LiveBlocks(),
                     badReleases, memory.BadReleases());
        std::abort();
    }
}

}  // namespace fuzz
