// lvhost: the host program. Loads the add-on module, hands it the simulated
// host's service table, calls its entry points in the host's order and plays
// a scenario file of user actions.

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AnswerActions.h"
#include "DrawActions.h"
#include "ElementActions.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostAPI.h"
#include "HostSim.h"
#include "ProjectViews.h"
#include "ScenarioCommands.h"
#include "ScenarioNames.h"
#include "ScenarioText.h"
#include "SimApplication.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimMenus.h"
#include "SimNotify.h"
#include "SimPalettes.h"
#include "SimProjectData.h"
#include "SimReport.h"
#include "SimResources.h"

namespace {

// The process's own peak resident memory in MB. The high-water mark of its
// memory map starts at exec; the rusage peak also keeps the forked parent's,
// which a benchmark that warmed its memory first would report instead.
double PeakResidentMB(const rusage& usage)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using namespace lvhost;

// The real folders the host shows the add-on: the scenario's own folder
// (its input files) and the folder its output goes to.
const char16_t kScenarioFolder[] = u"C:\\Scenario";
const char16_t kOutputFolder[] = u"C:\\Output";

struct Options {
    fs::path scenarioFolder;
    fs::path outputFolder;
    bool times = false;
    bool raw = false;
    std::string scenarioName;
};

bool LoadModule(const std::string& path, AddonModule& module)
{
    module.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.library == nullptr) {
        std::cerr << "lvhost: cannot load " << path << ": " << dlerror() << "\n";
        return false;
    }
    module.getExported =
        reinterpret_cast<GetExportedFuncAddrsProc>(dlsym(module.library, "GetExportedFuncAddrs"));
    module.setImported =
        reinterpret_cast<SetImportedFuncAddrsProc>(dlsym(module.library, "SetImportedFuncAddrs"));
    if (module.getExported == nullptr || module.setImported == nullptr) {
        std::cerr << "lvhost: " << path << " does not export the add-on interface\n";
        return false;
    }
    module.getExported(&module.entry);
    return true;
}

// Links a real folder into the sandbox at the host path folder.
bool LinkFolder(sim::HostSim& host, const GS::UniString& folder, const fs::path& real,
                const char* what)
{
    std::error_code error;
    fs::path link;
    if (host.Files().MapPath(folder, &link) != NoError) return false;
    fs::remove(link, error);  // the host's own empty folder, if it made one
    fs::create_directories(link.parent_path(), error);
    fs::create_directory_symlink(real, link, error);
    if (error) {
        std::cerr << "lvhost: cannot show the " << what << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

// The add-on looks for its library folder beside its own file, so the host
// shows it the folder the module was loaded from, linked into the sandbox
// where a host keeps its add-ons.
bool ShowModuleFolder(sim::HostSim& host, const std::string& modulePath)
{
    const GS::UniString folder(u"C:\\Program Files\\Host\\Add-Ons\\Lomvandor");
    std::error_code error;
    const fs::path real = fs::absolute(modulePath, error);
    if (error || !LinkFolder(host, folder, real.parent_path(), "module's folder")) return false;
    GS::UniString ownFile = folder;
    ownFile += GS::UniString(u"\\");
    ownFile += GS::UniString(real.filename().string().c_str());
    host.Files().SetOwnFileLocation(ownFile);
    return true;
}

// A fault's text in the user's words: an input or a host's settings dialog
// by what the add-on asked, the layouts it names by number by name (each
// word "dialog", "page" or "palette" followed by a blank and a number).
std::string NamedFault(const std::string& raw)
{
    if (RawTranscript()) return raw;
    const std::string fault = AskedInWords(raw);
    const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    std::string named;
    size_t i = 0;
    while (i < fault.size()) {
        bool replaced = false;
        if (i == 0 || !letter(fault[i - 1])) {
            for (const std::string word : {"dialog ", "page ", "palette "}) {
                if (fault.compare(i, word.size(), word) != 0) continue;
                size_t end = i + word.size();
                while (end < fault.size() && std::isdigit(static_cast<unsigned char>(fault[end])))
                    ++end;
                const std::string digits = fault.substr(i + word.size(), end - i - word.size());
                if (digits.empty() || digits.size() > 9 ||
                    (end < fault.size() && letter(fault[end])))
                    continue;
                named += word + LayoutText(std::stoi(digits));
                i = end;
                replaced = true;
                break;
            }
        }
        if (!replaced) named += fault[i++];
    }
    return named;
}

// Set by the stop signals' handler, below.
extern volatile std::sig_atomic_t gStopSignal;

// What a fault about answers calls for: an answer queued before the line
// that asks, or one fewer queued.
struct AnswerHints {
    bool missing = false;   // the add-on asked and no answer waited
    bool leftOver = false;  // an answer waited and the line did not ask for it
    std::string Text() const
    {
        std::string text;
        if (missing) text += "; answers come before the line that opens the dialog";
        if (leftOver) text += "; the line asked for none of the answers left over";
        return text;
    }
};

// What the user's side saw go wrong: what the add-on showed that the
// scenario did not answer, and answers that no dialog used. Printed, and
// true when there was any. Answers queued by the line itself are left for
// the lines that follow.
// Faults that name a line of their own ("line N: ...", an answer's typo)
// are also kept in ownLines.
bool PrintFaults(sim::HostSim& host, AnswerHints* aboutAnswers = nullptr,
                 std::vector<std::string>* ownLines = nullptr)
{
    std::vector<std::string> faults = host.UI().Faults();
    for (const std::vector<std::string>& more :
         {host.FileDialog().Faults(), host.Input().Faults(), host.SettingsDialogs().Faults(),
          host.Reports().Faults()})
        faults.insert(faults.end(), more.begin(), more.end());
    AnswerHints answers;
    for (const std::string& fault : faults) {
        std::cout << "  fault: " << NamedFault(fault) << "\n";
        if (ownLines != nullptr && fault.rfind("line ", 0) == 0)
            ownLines->push_back(NamedFault(fault));
        for (const char* about : {"not answered", "not expected", "opened unexpectedly"})
            answers.missing = answers.missing || fault.find(about) != std::string::npos;
        for (const char* about : {"never opened", "never used", "never asked"})
            answers.leftOver = answers.leftOver || fault.find(about) != std::string::npos;
    }
    if (!RawTranscript() && (answers.missing || answers.leftOver))
        std::cout << "  " << answers.Text().substr(2) << "\n";
    if (aboutAnswers != nullptr) *aboutAnswers = answers;
    return !faults.empty();
}

// The alerts the add-on showed since there were count of them.
void PrintAlerts(sim::HostSim& host, size_t count)
{
    const std::vector<sim::AlertRecord>& alerts = host.UI().Alerts();
    for (size_t i = count; i < alerts.size(); ++i) {
        if (alerts[i].title.empty() && !RawTranscript())
            std::cout << "  alert: " << alerts[i].largeText;
        else
            std::cout << "  alert \"" << alerts[i].title << "\": " << alerts[i].largeText;
        if (!alerts[i].smallText.empty()) std::cout << " / " << alerts[i].smallText;
        const std::vector<std::string>& buttons = alerts[i].buttons;
        if (buttons.size() > 1 && alerts[i].answer >= 1 &&
            size_t(alerts[i].answer) <= buttons.size())
            std::cout << " [" << buttons[size_t(alerts[i].answer - 1)] << "]";
        std::cout << "\n";
    }
}

// The report window's lines written with the window shown, from count on.
void PrintReportLines(sim::HostSim& host, size_t count)
{
    const auto& lines = host.Reports().ReportLines();
    for (size_t i = count; i < lines.size(); ++i)
        if (lines[i].shown) std::cout << "  report: " << lines[i].text << "\n";
}

// The phases of the progress windows the line showed, from count on, each
// with the value it reached.
void PrintProgress(sim::HostSim& host, size_t count)
{
    const auto& phases = host.Reports().Phases();
    for (size_t i = count; i < phases.size(); ++i)
        std::cout << "  progress: " << phases[i].text << " (" << phases[i].lastValue << " of "
                  << phases[i].maximum << ")" << (phases[i].cancelled ? " cancelled" : "") << "\n";
}

// One user action a line, its comment gone. Returns false on an unknown
// action or one that cannot be done.
bool PlayAction(AddonModule& module, sim::HostSim& host, std::istringstream& in,
                const std::string& action, int lineNumber)
{
    ActionLine line{module, host, action, in, lineNumber};
    if (const ScenarioCommand* command = FindScenarioCommand(action)) return command->play(line);
    std::vector<std::string> words;
    for (const ScenarioCommand& command : ScenarioCommands()) words.push_back(command.word);
    return line.Fail("unknown action \"" + action + "\"" + NearestNames(words, action));
}

// What the open palettes show, by palette and item, so that a cursor move
// can print what the user reads there.
class PaletteTexts {
public:
    explicit PaletteTexts(sim::HostSim& host) : host(host) {}
    void Take() { shown = Now(); }
    // The readouts the names table lists, each time the cursor moves while
    // they are on; in the raw transcript, the texts that changed since the
    // last look, by item.
    void PrintChanges(const API_Coord3D& cursor)
    {
        if (!RawTranscript()) {
            PrintReadouts();
            return;
        }
        const auto now = Now();
        std::ostringstream changed;
        for (const auto& [key, text] : now) {
            const auto before = shown.find(key);
            if (before == shown.end() || before->second != text)
                changed << " " << key.first << ":" << key.second << " \"" << text << "\"";
        }
        shown = now;
        if (changed.str().empty()) return;
        std::cout << "  cursor at " << Fixed(cursor.x) << " " << Fixed(cursor.y)
                  << ", palette shows" << changed.str() << "\n";
    }

private:
    void PrintReadouts()
    {
        for (Int32 layout : host.Pals().OpenLayouts()) {
            const sim::DialogState* dialog = host.Pals().OfLayout(layout);
            const LayoutNames* names = ScenarioNames::Bundled().Of(layout);
            if (dialog == nullptr || names == nullptr || names->shows.empty()) continue;
            const auto toggle = dialog->items.find(names->showsWhile);
            if (names->showsWhile != 0 &&
                (toggle == dialog->items.end() || toggle->second.longValue == 0))
                continue;
            std::cout << "  " << LayoutText(layout) << " reads " << ShownTexts(host, *dialog, " ")
                      << "\n";
        }
    }

    std::map<std::pair<Int32, Int16>, std::string> Now() const
    {
        std::map<std::pair<Int32, Int16>, std::string> texts;
        for (Int32 layout : host.Pals().OpenLayouts())
            if (const sim::DialogState* dialog = host.Pals().OfLayout(layout))
                for (const auto& [item, state] : dialog->items)
                    if (state.kind == ResItem_Text || state.kind == ResItem_TextEdit)
                        texts[{layout, item}] = state.text;
        return texts;
    }

    sim::HostSim& host;
    std::map<std::pair<Int32, Int16>, std::string> shown;
};

// A line with what it showed the user; false, with a message naming the
// line, on any fault. With times set, the line's wall time follows, and the
// process's peak memory so far.
bool PlayLine(AddonModule& module, sim::HostSim& host, const std::string& line, int lineNumber,
              PaletteTexts& palettes, bool times)
{
    // A blank line or a comment does nothing: answers queued before it wait
    // for the line that uses them.
    std::istringstream words(WithoutComment(line));
    std::string action;
    if (!(words >> action)) return true;
    const size_t alerts = host.UI().Alerts().size();
    const size_t reports = host.Reports().ReportLines().size();
    const size_t phases = host.Reports().Phases().size();
    palettes.Take();
    rusage before{};
    if (times) getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const bool played = PlayAction(module, host, words, action, lineNumber);
    // Once the add-on's call is over, the host reports what it created.
    host.Notify().ReportAddonCreations();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    PrintProgress(host, phases);
    PrintAlerts(host, alerts);
    PrintReportLines(host, reports);
    if (times) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The system's share is mostly the clearing of fresh pages: it tells
        // the memory a line took apart from the work it did.
        const auto seconds = [](const timeval& later, const timeval& earlier) {
            return double(later.tv_sec - earlier.tv_sec) +
                   double(later.tv_usec - earlier.tv_usec) / 1e6;
        };
        // To the microsecond: a readout or a small project's step takes less
        // than a millisecond, and its growth with the project is wanted.
        std::cout << "  time line " << lineNumber << ": " << std::fixed << std::setprecision(6)
                  << took.count() << " s, peak " << std::setprecision(1) << PeakResidentMB(usage)
                  << " MB, user " << std::setprecision(6)
                  << seconds(usage.ru_utime, before.ru_utime) << " s, system "
                  << seconds(usage.ru_stime, before.ru_stime) << " s" << std::defaultfloat << "\n";
    }
    // Each line's output is out before the next line runs or a message follows.
    std::cout.flush();
    if (!played) return false;
    // A line a signal cut short leaves the answers of the dialogs it never
    // reached: that is the stop, not a fault of the scenario.
    if (gStopSignal != 0) return true;
    AnswerHints aboutAnswers;
    std::vector<std::string> ownLines;
    const ScenarioCommand* command = FindScenarioCommand(action);
    if ((command != nullptr && command->answer) || !PrintFaults(host, &aboutAnswers, &ownLines))
        return true;
    std::cerr << "lvhost: line " << lineNumber << ": the user's side went wrong (see the faults)"
              << aboutAnswers.Text() << "\n";
    for (const std::string& fault : ownLines) std::cerr << "lvhost: " << fault << "\n";
    return false;
}

void PrintUsage(std::ostream& out)
{
    out << "usage: lvhost [--module PATH] [--out FOLDER] [--times] [--raw] [--plan-triangles]\n"
           "              [--stale-by-vertices] [SCENARIO]\n"
           "Loads the add-on module, hands it the simulated host's service table and\n"
           "plays the scenario file SCENARIO (one user action a line, see the README;\n"
           "samples/startup.scenario when none is given). The host shows the add-on\n"
           "the scenario's folder as C:\\Scenario and the output folder as C:\\Output.\n"
           "  --module PATH  load this build of the module\n"
           "  --out FOLDER   the output folder, which must exist and take files\n"
           "                 (default: the current folder)\n"
           "  --times        print each line's wall time, the process's peak memory so\n"
           "                 far and the line's user and system processor time\n"
           "  --raw          show layouts, items and readouts by the host's numbers\n"
           "  --plan-triangles  plans also hold each terrain triangle with its heights\n"
           "  --stale-by-vertices  report stale contour lines by comparing every vertex\n"
           "                 of the terrains' models with the saved one\n"
           "  --help         show this text\n"
           "Exit status: 0 played to its end, 1 a fault of the scenario (the message\n"
           "names the line), 2 the scenario or the module cannot be used.\n"
           "Actions (a word that begins with '#' starts a comment):\n";
    for (const ScenarioCommand& command : ScenarioCommands()) {
        const std::string call =
            std::string(command.word) + (*command.arguments != '\0' ? " " : "") + command.arguments;
        out << "  " << std::left << std::setw(28) << call << " " << command.usage << "\n";
    }
    out << std::right;
}

// Whether a file can be made in the folder: a trial file is made and
// removed, so that an output folder that takes none is found before the
// scenario plays rather than at its first write.
bool TakesFiles(const fs::path& folder, std::string* why)
{
    std::string name = (folder / ".lvhost-XXXXXX").string();
    const int file = mkstemp(name.data());
    if (file < 0) {
        *why = std::strerror(errno);
        return false;
    }
    close(file);
    unlink(name.c_str());
    return true;
}

// A signal asks the run to stop after the line it is playing, so that the
// sandbox is removed on the way out; Ctrl-C also presses the user's Esc,
// which cancels the progress window. A second signal stops the run at once:
// the handler wakes a thread that removes the sandbox and ends the program.
volatile std::sig_atomic_t gStopSignal = 0;
std::atomic<int> gStopSignals{0};
int gSignalPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal)
{
    gStopSignal = signal;
    ++gStopSignals;
    if (gSignalPipe[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &wake, 1);
    }
}

// Waits on the pipe; at the second signal removes the sandbox and ends the
// program by that signal. A 0 byte ends the wait.
class SecondSignal {
public:
    explicit SecondSignal(fs::path sandbox)
    {
        if (pipe(gSignalPipe) != 0) return;
        waiter = std::thread([sandbox = std::move(sandbox)] {
            for (;;) {
                char byte = 0;
                const ssize_t got = read(gSignalPipe[0], &byte, 1);
                // A signal this thread was handed cuts its wait short.
                if (got < 0 && errno == EINTR) continue;
                if (got != 1 || byte == 0) break;
                if (gStopSignals < 2) continue;
                std::error_code error;
                fs::remove_all(sandbox, error);
                const char message[] = "lvhost: stopped at once\n";
                [[maybe_unused]] const ssize_t written =
                    write(STDERR_FILENO, message, sizeof message - 1);
                const int signal = gStopSignal;
                std::signal(signal, SIG_DFL);
                kill(getpid(), signal);
            }
        });
    }
    ~SecondSignal()
    {
        if (!waiter.joinable()) return;
        const int writeEnd = gSignalPipe[1];
        gSignalPipe[1] = -1;
        const char stop = 0;
        [[maybe_unused]] const ssize_t written = write(writeEnd, &stop, 1);
        waiter.join();
        close(writeEnd);
        close(gSignalPipe[0]);
    }
    SecondSignal(const SecondSignal&) = delete;
    SecondSignal& operator=(const SecondSignal&) = delete;

private:
    std::thread waiter;
};

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
}

// Everything between loading and unloading the module. The simulated host
// (and with it its sandbox) lives only inside, so it is removed on every
// way out, an exception included.
int Run(const std::string& modulePath, std::istream& scenario, const Options& options)
{
    sim::HostSim host;
    AddonModule module;
    if (!LoadModule(modulePath, module)) return 2;
    std::cout << "Loaded " << modulePath << "\n";
    if (!ShowModuleFolder(host, modulePath) ||
        !LinkFolder(host, GS::UniString(kScenarioFolder), options.scenarioFolder,
                    "scenario's folder") ||
        !LinkFolder(host, GS::UniString(kOutputFolder), options.outputFolder, "output folder"))
        return 2;
    // As every project of the host, this one has a library of its own.
    const GS::UniString embedded(u"C:\\Project\\Embedded Library");
    if (host.Files().CreateFolder(GS::UniString(u"C:\\Project")) != NoError ||
        host.Files().CreateFolder(embedded) != NoError) {
        std::cerr << "lvhost: cannot make the project's library\n";
        return 2;
    }
    host.Libs().SetLoaded({embedded.ToUtf8()});
    host.Libs().SetEmbeddedIndex(0);
    PaletteTexts palettes(host);
    // What the add-on draws while the user points: the rubber lines since
    // the last cursor move, after what the palettes read.
    size_t linesShown = 0;
    host.Input().WatchCursor([&palettes, &host, &linesShown](const API_Coord3D& cursor) {
        palettes.PrintChanges(cursor);
        const std::vector<API_RubberLine>& lines = host.Input().RubberLines();
        if (lines.size() <= linesShown) return;
        std::cout << "  feedback: " << lines.size() - linesShown << " lines" << std::fixed
                  << std::setprecision(3);
        for (; linesShown < lines.size(); ++linesShown) {
            const API_RubberLine& line = lines[linesShown];
            std::cout << " " << line.start.x << " " << line.start.y << " to " << line.end.x << " "
                      << line.end.y << (linesShown + 1 < lines.size() ? "," : "");
        }
        std::cout << std::defaultfloat << "\n";
    });
    // The add-on asks what the window shows: the plan the host program draws.
    host.Elements().SetZoomSource([&host](API_Box3D& box) { return PlanViewBox(host, box); });
    // Asked only while a progress window is open.
    // Each Ctrl-C is one Esc: it cancels the window open when it is seen.
    bool escaped = false;
    int escapesSeen = 0;
    host.Reports().WatchEscape([&escaped, &escapesSeen] {
        if (gStopSignal != SIGINT || gStopSignals == escapesSeen) return false;
        escapesSeen = gStopSignals;
        return escaped = true;
    });
    const SecondSignal secondSignal(host.Files().Root());

    std::string line;
    int lineNumber = 0;
    bool ok = true;
    try {
        while (ok && gStopSignal == 0 && std::getline(scenario, line)) {
            if (!CleanLine(line, ++lineNumber == 1)) {
                std::cerr << "lvhost: " << options.scenarioName << " is not a scenario: line "
                          << lineNumber << " is no text\n";
                module.setImported(nullptr);
                dlclose(module.library);
                return 2;
            }
            ok = PlayLine(module, host, line, lineNumber, palettes, options.times);
        }
        if (ok && gStopSignal == 0 && scenario.bad()) {
            std::cerr << "lvhost: the scenario cannot be read after line " << lineNumber << "\n";
            ok = false;
        }
        // An answer the last lines queued and no dialog used.
        if (ok && gStopSignal == 0 && PrintFaults(host)) {
            std::cerr << "lvhost: line " << lineNumber << ": an answer was never used\n";
            ok = false;
        }
    } catch (const std::exception& error) {
        std::cerr << "lvhost: line " << lineNumber << ": " << error.what() << "\n";
        ok = false;
    }
    module.setImported(nullptr);
    dlclose(module.library);
    if (escaped) std::cerr << "lvhost: Ctrl-C cancelled the progress window\n";
    if (gStopSignal != 0) std::cerr << "lvhost: stopped after line " << lineNumber << "\n";
    return ok ? 0 : 1;
}

// A large project touches a gigabyte a page at a time, and on 4 KB pages
// the page faults cost about as much as the work, so the heap goes on
// transparent huge pages. The allocator reads that setting only when a
// program starts: the program starts itself once more with it. A setting
// already given (hugetlb=0 among them) is left as it is.
void RestartOnHugePages(char** argv)
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string before = given != nullptr ? given : "";
    if (before.find("glibc.malloc.hugetlb") != std::string::npos) return;
    const std::string tunables =
        before.empty() ? "glibc.malloc.hugetlb=1" : before + ":glibc.malloc.hugetlb=1";
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Without the restart the program runs on its usual pages.
    if (given != nullptr)
        setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

// Memory handed back to the system comes back as fresh pages, whose first
// touch costs more than the work that fills them: on huge pages, large
// blocks come from the heap too, and the heap keeps what is freed for the
// next step. Other allocator settings given are left as they are.
void KeepFreedMemory()
{
    const char* given = std::getenv("GLIBC_TUNABLES");
    if (given == nullptr || std::strstr(given, "glibc.malloc.hugetlb=1") == nullptr) return;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

}  // namespace

int main(int argc, char** argv)
{
    RestartOnHugePages(argv);
    KeepFreedMemory();
    std::string modulePath = LV_MODULE_PATH;
    std::string scenarioPath = std::string(LV_SAMPLES_DIR) + "/startup.scenario";
    bool scenarioGiven = false;
    Options options;
    std::string outputFolder = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if (arg == "--module") {
            if (i + 1 == argc) {
                std::cerr << "lvhost: --module needs the path of a module\n";
                return 2;
            }
            modulePath = argv[++i];
        } else if (arg == "--out") {
            if (i + 1 == argc) {
                std::cerr << "lvhost: --out needs a folder\n";
                return 2;
            }
            outputFolder = argv[++i];
        } else if (arg == "--times") {
            options.times = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "--plan-triangles") {
            ScenarioPlanOptions().triangles = true;
        } else if (arg == "--stale-by-vertices") {
            ScenarioReportOptions().staleByVertices = true;
        } else if ((arg.size() > 1 && arg[0] == '-') || scenarioGiven) {
            std::cerr << "lvhost: unexpected argument \"" << arg << "\"\n";
            PrintUsage(std::cerr);
            return 2;
        } else {
            scenarioPath = arg;
            scenarioGiven = true;
        }
    }

    std::error_code error;
    if (std::filesystem::is_directory(scenarioPath, error)) {
        std::cerr << "lvhost: " << scenarioPath << " is a folder, not a scenario file\n";
        return 2;
    }
    std::ifstream scenario(scenarioPath);
    if (!scenario) {
        std::cerr << "lvhost: cannot read scenario " << scenarioPath << "\n";
        return 2;
    }

    fs::path scenarioFolder = fs::path(scenarioPath).parent_path();
    if (scenarioFolder.empty()) scenarioFolder = ".";
    options.scenarioFolder = fs::absolute(scenarioFolder, error);
    if (!error) options.outputFolder = fs::absolute(outputFolder, error);
    if (!error && !fs::exists(options.outputFolder, error)) {
        std::cerr << "lvhost: the output folder " << outputFolder
                  << " does not exist: --out names a folder that exists\n";
        return 2;
    }
    if (error || !fs::is_directory(options.outputFolder, error)) {
        std::cerr << "lvhost: the output folder " << outputFolder << " is no folder\n";
        return 2;
    }
    std::string why;
    if (!TakesFiles(options.outputFolder, &why)) {
        std::cerr << "lvhost: the output folder " << outputFolder << " takes no files (" << why
                  << ")\n";
        return 2;
    }

    options.scenarioName = scenarioPath;
    SetRawTranscript(options.raw);
    CatchStopSignals();
    const int status = Run(modulePath, scenario, options);
    if (gStopSignal != 0) {
        // Ended as the signal asked, now that the sandbox is gone.
        std::signal(gStopSignal, SIG_DFL);
        std::raise(gStopSignal);
    }
    return status;
}
