// The simulated host: one object that owns everything the real host would
// hold for the add-on, and the service table that reaches it. One instance is
// current at a time; the table's functions forward to it.
//
// The areas live behind the host; a file that uses one includes the area's
// own header, so a change to one area rebuilds only its users.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HostTable.h"
#include "PointerTable.h"

namespace sim {

class Application;
class Attributes;
class ElementDatabase;
class FileDialogs;
class FileSystem;
class HostDialogs;
class Libraries;
class MenuService;
class Model3D;
class Notifications;
class Palettes;
class ParamService;
class PictureService;
class PlanInput;
class ProjectStore;
class Reporting;
class Resources;
class SectionService;
class ShapePrimitives;
class Toolbox;
class UserInterface;
class Window3D;

// Ordered record of host calls, alerts, report lines and other observable
// events, so tests can assert what happened in which order.
// Lines are kept back to back in one buffer and become strings only when
// read, so that a run creating many elements does not pay a string each.
class Journal {
public:
    void Add(std::string_view line) { Add(line, {}, {}); }
    // Whether lines are kept. Off unless asked for: a test or the host
    // program turns it on where it reads the lines, as keeping them costs a
    // large part of a long run of the add-on.
    void Keep(bool on) { keep = on; }
    bool Kept() const { return keep; }
    // The line made of the three parts. Every host call adds one: while no
    // line is kept that costs no call.
    void Add(std::string_view a, std::string_view b, std::string_view c)
    {
        if (keep) Append(a, b, c);
    }
    // Every line so far; the reference stays valid until the next call.
    const std::vector<std::string>& Lines() const;
    bool Contains(const std::string& line) const;
    void Clear();

private:
    void Append(std::string_view a, std::string_view b, std::string_view c);
    struct Span {
        size_t chunk;
        size_t begin;
        size_t length;
    };
    std::string_view Text(const Span& span) const;

    // Filled in turn and never moved, so that a growing journal is not copied.
    bool keep = false;
    std::vector<std::string> chunks;
    std::vector<Span> spans;
    mutable std::vector<std::string> lines;  // the first lines, as read last
};

// Makes a named host operation fail on demand: its k-th call from now answers
// the given code instead of doing its work.
class FailureInjector {
public:
    void FailNthCall(const std::string& operation, int nth, GSErrCode code);
    // The code the current call of the operation must answer, or NoError.
    // Asked on every host call: without plans it costs no call.
    GSErrCode Check(std::string_view operation)
    {
        return plans.empty() ? NoError : CheckPlans(operation);
    }
    void Reset() { plans.clear(); }
    // Whether any call is to fail: a call's name need not be made otherwise.
    bool Planned() const { return !plans.empty(); }

private:
    GSErrCode CheckPlans(std::string_view operation);
    struct Plan {
        int callsLeft;
        GSErrCode code;
    };
    std::map<std::string, std::vector<Plan>, std::less<>> plans;
};

// Asks the system for large pages for a block of 4 MB or more before its
// first use: faulting in fresh memory page by page costs more than filling it.
void AdviseLargePages(void* block, size_t size);

// The host memory manager: handles and plain blocks, with live counts for
// leak checks and failure of the k-th allocation or reallocation.
class Memory {
public:
    ~Memory();

    GSHandle AllocateHandle(GSSize size, int flags);
    // A new handle holding a copy of the bytes: cleared past them, not first.
    GSHandle CopyHandle(const char* bytes, GSSize size);
    GSHandle ReallocHandle(GSHandle handle, GSSize newSize, int flags);
    GSSize HandleSize(GSHandle handle) const;
    GSErrCode KillHandle(GSHandle handle);
    // A handle whose block is those bytes themselves, kept alive by it:
    // read only, it is copied first when it is resized. A large section
    // handed out again and again costs no copy of its own.
    GSHandle LendHandle(std::shared_ptr<const std::vector<char>> bytes);
    // The bytes a lent handle still reads; null for any other handle.
    std::shared_ptr<const std::vector<char>> LentBytes(GSHandle handle) const;
    void* Allocate(size_t size);
    void Free(void* pointer);
    GSSize BlockSize(const void* pointer) const;

    // The nth allocation or reallocation from now (1 = the next) fails.
    void FailNthAllocation(int nth) { failCountdown = nth; }
    // Live handles and blocks, leaving out those set aside as the module's.
    size_t LiveHandles() const { return handles.Size() - moduleHandles; }
    size_t LiveBlocks() const { return blocks.Size() - moduleBlocks; }
    // Sets aside everything alive now as the module's own state (its globals,
    // built at the handover), for as long as it lives.
    void SetAsideModuleState();
    // Misuse seen: kill or free of something not allocated here.
    int BadReleases() const { return badReleases; }
    // Handle reallocations done so far; each one moves the block.
    size_t Reallocations() const { return reallocations; }

private:
    bool ShouldFail();

    // The live handles and blocks with their sizes; the marked ones are the
    // module's own state.
    PointerTable handles;
    PointerTable blocks;
    // The lent handles' bytes, which are not freed with them.
    std::unordered_map<GSHandle, std::shared_ptr<const std::vector<char>>> lent;
    size_t moduleHandles = 0;
    size_t moduleBlocks = 0;
    int failCountdown = 0;
    int badReleases = 0;
    size_t reallocations = 0;
};

class HostSim {
public:
    HostSim();
    ~HostSim();
    HostSim(const HostSim&) = delete;
    HostSim& operator=(const HostSim&) = delete;

    static HostSim* Current();

    const HostServiceTable& Table() const { return table; }
    Memory& Mem() { return memory; }
    Journal& Log() { return journal; }
    FailureInjector& Failures() { return failures; }
    FileSystem& Files();
    Resources& Res();
    UserInterface& UI();
    ElementDatabase& Elements();
    Libraries& Libs();
    ParamService& Params();
    Application& App();
    Model3D& Models();
    Reporting& Reports();
    MenuService& Menus();
    PictureService& Pictures();
    SectionService& Sections();
    Palettes& Pals();
    PlanInput& Input();
    // The system ANSI code page (code page 0): 1252, or 932 for a
    // double-byte system.
    void SetAnsiCodePage(UInt32 codePage) { ansiCodePage = codePage; }
    UInt32 AnsiCodePage() const { return ansiCodePage; }
    Attributes& Attrs();
    Notifications& Notify();
    ProjectStore& Project();
    Toolbox& Tools();
    FileDialogs& FileDialog();
    // The host's tool and object settings dialogs, and the elements' 2D symbols.
    HostDialogs& SettingsDialogs();
    ShapePrimitives& Prims();
    Window3D& View3D();

    // HostEnvironment, answered by the area that owns the request code.
    GSErrCode Environment(UInt32 code, void* par1, void* par2);
    // HostDatabase and HostInterface, likewise.
    GSErrCode Database(UInt32 code, void* par1, void* par2);
    GSErrCode Interface(UInt32 code, void* par1, void* par2, void* par3, void* par4, void* par5);
    // HostUtility: pictures, library-part identifiers, else parameters.
    GSErrCode Utility(UInt32 code, void* par1, void* par2);

private:
    HostServiceTable table{};
    Memory memory;
    Journal journal;
    FailureInjector failures;
    UInt32 ansiCodePage = 1252;
    // Built after the members above, which the areas reach, and gone before them.
    struct Areas;
    std::unique_ptr<Areas> areas;
};

// Code-page services of the simulated operating system (system ANSI is
// Windows-1252 unless the current host is set to Shift-JIS).
int SimMultiByteToWide(UInt32 codePage, const char* bytes, int byteCount, GSUniChar* units,
                       int unitCapacity);
int SimWideToMultiByte(UInt32 codePage, const GSUniChar* units, int unitCount, char* bytes,
                       int byteCapacity);
GSUniChar SimLowerChar(GSUniChar unit);

}  // namespace sim
