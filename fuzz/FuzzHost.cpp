#include "FuzzHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimProjectData.h"
#include "SimReport.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace fuzz {

namespace {

sim::HostSim* gHost = nullptr;

constexpr char kProjectFolder[] = "C:\\Project";
constexpr char kEmbeddedLibrary[] = "C:\\Project\\Embedded Library";

// At the end of the run the add-on's globals go first, then the host with
// its sandbox folder.
void RemoveHost()
{
    SetImportedFuncAddrs(nullptr);
    delete gHost;
    gHost = nullptr;
}

// The add-on's library beside its module, where a user's installation has
// it: the add-on finds its parts there without asking for a folder.
void PutAddonLibrary(sim::HostSim& host)
{
    GS::UniString own;
    if (host.Files().GetOwnFileLocation(&own) != NoError) std::abort();
    const std::string module = own.ToUtf8();
    const std::string folder = module.substr(0, module.find_last_of('\\')) + "\\VRN_Library\\";
    for (const auto& entry : std::filesystem::directory_iterator(LV_FUZZ_LIBRARY_DIR)) {
        if (entry.path().extension() != ".gsm") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        const std::string path = folder + entry.path().filename().string();
        if (!host.Files().PutFile(GS::UniString(path.c_str()), bytes)) std::abort();
    }
}

// As every project of the host program, the fuzz host's has a library of
// its own, where the GIS import saves the part it makes for its objects.
void PutEmbeddedLibrary(sim::HostSim& host)
{
    if (host.Files().CreateFolder(GS::UniString(kProjectFolder)) != NoError ||
        host.Files().CreateFolder(GS::UniString(kEmbeddedLibrary)) != NoError)
        std::abort();
    host.Libs().SetLoaded({kEmbeddedLibrary});
    host.Libs().SetEmbeddedIndex(0);
}

}  // namespace

sim::HostSim& Host()
{
    if (gHost == nullptr) {
        gHost = new sim::HostSim();
        SetImportedFuncAddrs(&gHost->Table());
        std::atexit(RemoveHost);
        PutAddonLibrary(*gHost);
        PutEmbeddedLibrary(*gHost);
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
    // What the host recorded of this input goes with it: a record kept past
    // the input (a progress phase's text) reads to libFuzzer as memory the
    // input did not give back, and it then stops checking for leaks.
    sim::HostSim& host = Host();
    host.Log().Clear();
    host.UI().ClearAlerts();
    host.Reports().ClearReport();
    host.Reports().ClearPhases();
    // The faults of questions the input left unanswered, and answers it left
    // unused, likewise.
    host.UI().ForgetScript();
    host.FileDialog().ForgetAnswers();
    host.SettingsDialogs().Forget();
    sim::Memory& memory = host.Mem();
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

Answers::Answers(const uint8_t* data, size_t size, size_t count)
    : data(data), size(data != nullptr ? size : 0), count(count < this->size ? count : this->size)
{
}

double Answers::Distance(double limit)
{
    const uint8_t byte = Next();
    return byte == 0 ? 0.0 : limit * std::pow(10.0, -double(255 - byte) / 32.0);
}

void CommandScene::PutFile(const char* path, const uint8_t* bytes, size_t size)
{
    if (count == 3) std::abort();
    const std::string text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size : 0);
    if (!Host().Files().PutFile(GS::UniString(path), text)) std::abort();
    paths[count++] = path;
}

CommandScene::~CommandScene()
{
    sim::HostSim& host = Host();
    if (std::getenv("LV_FUZZ_TRACE") != nullptr) {
        // What the user met: for checking that the seeds reach the steps.
        std::fprintf(stderr, "elements %zu, alerts %zu\n", host.Elements().ElementCount(),
                     host.UI().Alerts().size());
        for (const sim::AlertRecord& alert : host.UI().Alerts())
            std::fprintf(stderr, "  alert: %s\n", alert.largeText.c_str());
        for (const std::string& fault : host.UI().Faults())
            std::fprintf(stderr, "  script: %s\n", fault.c_str());
    }
    host.UI().ForgetScript();
    host.FileDialog().ForgetAnswers();
    host.SettingsDialogs().Forget();
    // Records that would only grow over a long run.
    host.Reports().ClearReport();
    host.Reports().ClearPhases();
    host.Elements().TakeAddonCreations();
    // The elements, and the parts a GIS import saved in the embedded
    // library: the next input finds neither.
    host.Project().Clear();
    host.Failures().Reset();
    for (int i = 0; i < count; ++i) {
        std::filesystem::path real;
        if (host.Files().MapPath(GS::UniString(paths[i].c_str()), &real) == NoError) {
            std::error_code ignored;
            std::filesystem::remove(real, ignored);
        }
    }
}

}  // namespace fuzz
