// The host program tried as a user runs it: its exit status, what it says,
// and the sandbox it leaves behind (nothing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;

// Plays scenario files through the program at LV_HOST_PROGRAM, in a child process, and checks what
// comes back: exit status or ending signal, both output streams, saved files and an emptied
// sandbox folder. The fixture gives each test a fresh work folder; Scenario writes a script into
// it, and Run forks, redirects the streams to files there, waits and returns an Outcome. Tests
// that must act on a live run pass Run a callback, which watches out.txt grow and sends signals.
// Expected texts quote scenario line numbers, so changing the shared opening lines in kStart
// shifts most of them.
struct Outcome {
    int status = -1;  // the exit status, or -1 when a signal ended it
    // The number of the signal that ended the process, or 0 when it exited by itself. A run killed
    // by SIGTERM has this at SIGTERM and status still at -1, so tests can tell a signal's end from
    // an exit code.
    int signal = 0;
    std::string out;
    // Kept apart from out because the tests look for different things in each: the transcript with
    // its "fault:" lines on stdout, and the "lvhost: line N: ..." messages on stderr.
    std::string err;
};

// Gives an empty string for a file that does not exist or cannot be opened, with no error.
// WaitShown relies on this, since it may look before the child has made its output file.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest makes a new object of this class for each test, so the work folder and the scenario
// counter start afresh and tests share nothing through them.
class LvhostTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a test can count on both the work
    // folder and the tmp folder in it.
    void SetUp() override
    {
        // mkdtemp needs the six X at the end and overwrites them in place with a unique ending,
        // which is why the string is not const and is read back into work only after the call.
        std::string pattern = (fs::temp_directory_path() / "lvhost-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        // The folder must exist before a run: the child gets it as TMPDIR, and SandboxGone calls
        // is_empty on it, which throws for a missing path.
        fs::create_directory(Temp());
    }
    void TearDown() override { fs::remove_all(work); }

    // Where lvhost makes its sandbox.
    fs::path Temp() const { return work / "tmp"; }
    // Means something only after Run has returned, when the process has ended. Outputs and
    // scenarios are kept out of tmp, so whatever is found there was left by the run.
    bool SandboxGone() const { return fs::is_empty(Temp()); }

    // Writes the text unchanged and gives the file's path. The files are numbered s1.scenario,
    // s2.scenario and so on, so one test can hold several at once. The tests put a scenario's
    // input files beside it in work and name them C:\Scenario\... in the text.
    fs::path Scenario(const std::string& text)
    {
        const fs::path path = work / ("s" + std::to_string(++scenarios) + ".scenario");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path reaches Run.
        std::ofstream(path) << text;
        return path;
    }

    // Runs lvhost with the arguments; during, when given, acts while it runs.
    Outcome Run(const std::vector<std::string>& args, std::function<void(pid_t)> during = {})
    {
        // The streams go to files in work rather than in tmp, where they would make SandboxGone
        // false. Files, unlike pipes, also cannot fill up and block the child while the parent is
        // busy in the callback.
        const fs::path out = work / "out.txt";
        const fs::path err = work / "err.txt";
        // What a watcher reads is this run's output, never the last run's.
        fs::remove(out);
        fs::remove(err);
        const pid_t child = fork();
        if (child == 0) {
            // Set after the fork, so it changes the child's environment alone. The test process
            // keeps its own TMPDIR, which temp_directory_path reads in the next SetUp.
            setenv("TMPDIR", Temp().c_str(), 1);
            const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(outFile, 1);
            dup2(errFile, 2);
            // execv wants pointers to non-const characters and a null pointer at the end. The
            // first entry is the program's own path by convention; the others point into args,
            // which lives until the exec replaces the process.
            std::vector<char*> argv{const_cast<char*>(LV_HOST_PROGRAM)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(LV_HOST_PROGRAM, argv.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers copied from the test process, and the 127 then shows up
            // as the outcome's status.
            _exit(127);
        }
        // The callback runs in the parent before waitpid. Until the child is reaped its process id
        // cannot be given to another process, so a signal sent from here cannot hit a stranger,
        // even if the child has already ended.
        if (during) during(child);
        int wait = 0;
        waitpid(child, &wait, 0);
        Outcome outcome;
        // waitpid without further options reports only an ended child, so one of these two tests
        // holds: an exit fills status, a killing signal fills signal, and the other field keeps
        // its default.
        if (WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
        if (WIFSIGNALED(wait)) outcome.signal = WTERMSIG(wait);
        // Read after the wait, so both files hold all that the process wrote.
        outcome.out = ReadAll(out);
        outcome.err = ReadAll(err);
        return outcome;
    }

    // Besides the scenarios it holds out.txt and err.txt, and some tests pass it as the output
    // folder too; a file saved to C:\Output\a.lvproj then appears as work/a.lvproj.
    fs::path work;
    // Raised before each use, so the first file is number 1.
    int scenarios = 0;
};

const char kStart[] = "handover\nregister\ninitialize\n";

// Whether the signal waits in the process's set, or, given a thread, in that
// thread's own: it has not been taken yet.
bool Pending(pid_t process, int signal, pid_t thread = 0)
{
    // The thread's own status file stands under the process's task folder. The kernel produces the
    // content when it is read, so each call opens the file again to see the current state.
    const std::string status = "/proc/" + std::to_string(process) +
                               (thread ? "/task/" + std::to_string(thread) + "/status" : "/status");
    std::ifstream in(status);
    const std::string field = thread ? "SigPnd:" : "ShdPnd:";
    // The field is a hexadecimal mask in which signal n is bit n - 1. SIGTERM is 15, so while it
    // waits the mask has 4000 set, and 4000 hex shifted right by 14 leaves 1. stoull skips the
    // blank space between the label and the digits.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return (std::stoull(line.substr(field.size()), nullptr, 16) >> (signal - 1)) & 1;
    return false;  // the process is gone
}

// Sends the signal and waits until it is taken: a second one sent before
// that would be the same one.
void SignalTaken(pid_t child, int signal, pid_t thread = 0)
{
    // tgkill puts the signal in the set of that one thread, whereas kill puts it in the process's
    // set, from which the kernel may pick any thread that does not block it. Pending must look in
    // the matching set, hence the same thread argument in both.
    if (thread)
        syscall(SYS_tgkill, child, thread, signal);
    else
        kill(child, signal);
    // The bound keeps a program that never takes the signal from hanging the tests. When it runs
    // out the function just returns, and the caller's checks on the outcome decide.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Pending(child, signal, thread) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Polls the growing output file until the text is in it. It returns in silence after two minutes
// without the text, and does not notice when the program ends early, so callers must still check
// the outcome.
void WaitShown(const fs::path& out, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadAll(out).find(text) == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Runs lvhost until its output holds text, then sends the signals.
std::function<void(pid_t)> SignalsOnceShown(const fs::path& out, const std::string& text,
                                            std::vector<int> signals)
{
    // The function is called after this one has returned, so it holds copies; a reference to
    // signals, a parameter by value, would be dangling by then.
    return [out, text, signals](pid_t child) {
        WaitShown(out, text);
        // One at a time: an ordinary signal sent again while the first still waits is merged with
        // it, so {SIGTERM, SIGTERM} would count as a single one without the wait in SignalTaken.
        for (int signal : signals) SignalTaken(child, signal);
    };
}

TEST_F(LvhostTest, BundledScenariosPlayToTheirEnd)
{
    // What each leaves: the report's counts, or the lines that show its end.
    const struct {
        const char* name;
        // Each text is searched for by itself, so their order in the list proves nothing about the
        // order in the output. The counts belong together: of 2152 points in grid 2031 became
        // vertices, leaving 121 out, and of 11 in dxf 5 did, leaving 6 out.
        std::vector<std::string> shown;
    } scenarios[] = {
        {"startup", {"Menu 32503: Kelvaro Solutions > Lomvandor"}},
        {"palette",
         {"Menu lomvandor > language = 0x00000000", "Close palette main-palette",
          "Palette main-palette hidden", "Menu lomvandor items: Show Lomvandor Palette"}},
        {"project",
         {"\nSave C:\\Projects\\site-3.lvproj\n",
          "  add-on data \"OFFSET DATA   X: 512.250 Y: 37.500   SHAPE HEIGHT    H: *****\"\n"
          "ReleaseAddon"}},
        {"survey",
         {"survey points (hotspots): 400,", "terrain 1: 400 vertices, 722 triangles",
          "LV_CONTOURLINES: 1", "import-results shows read 400, imported 400, skipped 0",
          "main-palette reads X 441470.00 Y 3750450.00 Z 115.00"}},
        {"grid",
         {"survey points (hotspots): 2152,", "terrain 1: 2031 vertices, 3989 triangles",
          ", 121 of 2152 survey points left out of it\n"}},
        {"dxf",
         {"survey points (hotspots): 11,", "constraint lines (lines): 4,",
          "terrain 1: 5 vertices, 4 triangles", ", 6 of 11 survey points left out of it\n",
          "LV_CONTOURLINES: 1"}},
        {"shapefile",
         {"survey points (hotspots): 16,", "terrain 1: 16 vertices, 21 triangles",
          "LV_CONTOURLINES: 1"}},
    };
    // --out takes only a folder that exists. The scenarios share this one, so files saved by an
    // earlier one are still there when the next plays.
    fs::create_directory(work / "out");
    for (const auto& scenario : scenarios) {
        // Adds the scenario's name to every failure message in this round of the loop, which
        // otherwise would give only the line of the check.
        SCOPED_TRACE(scenario.name);
        const Outcome outcome =
            Run({"--out", (work / "out").string(),
                 std::string(LV_SAMPLES_DIR) + "/" + scenario.name + ".scenario"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out.find("fault:"), std::string::npos);
        for (const std::string& shown : scenario.shown)
            EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown << "\n" << outcome.out;
        EXPECT_TRUE(SandboxGone());
    }
}

// Plays one scenario twice, with and without --raw, and expects the same events in two
// vocabularies. "Click main-palette input" in one is "Click palette 32400 item 2" in the other.
TEST_F(LvhostTest, TheTranscriptNamesWhatTheUserSeesAndRawShowsTheCodes)
{
    // Numbers and names may be mixed in a scenario, as in "click 32400 show-coordinates". Answers
    // are queued ahead of the line that uses them: the first point and the polygon serve the
    // outline click, and "point 5 6" serves show-coordinates, which is why the palette reads X
    // 5.00 Y 6.00.
    const std::string scenario =
        std::string(kStart) +
        "choose lomvandor show-lomvandor-palette\nclick main-palette 2\n"
        "answer outline-settings click 9 click ok\npoint 1 2\npolygon 3 4\n"
        "click input-palette outline\npoint 5 6\nclick 32400 show-coordinates\n";
    const struct {
        bool raw;
        std::vector<std::string> shown;
    } cases[] = {
        {false,
         {"Menu lomvandor > show-lomvandor-palette", "Click main-palette input",
          "Answer to dialog outline-settings queued", "Click input-palette outline",
          "main-palette reads X 5.00 Y 6.00 Z 0.00"}},
        {true,
         {"Menu 32501 item 1", "Click palette 32400 item 2", "Answer to dialog 32546 queued",
          "Click palette 32401 item 7", "cursor at 5.000 6.000, palette shows 32400:10 \"5.00\""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{Scenario(scenario).string()};
        // The option goes in front of the scenario path, which is the last argument in every run
        // with options here.
        if (c.raw) args.insert(args.begin(), "--raw");
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        for (const std::string& shown : c.shown)
            EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown << "\n" << outcome.out;
    }
}

TEST_F(LvhostTest, HelpPrintsTheUsage)
{
    const Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    // A search backwards that may start only at position 0 is a test for a prefix, so the usage
    // must be the very first thing printed.
    EXPECT_EQ(outcome.out.rfind("usage: lvhost", 0), 0u) << outcome.out;
    // What --out needs, and the actions with their arguments.
    for (const char* shown :
         {"--out FOLDER   the output folder, which must exist and take files",
          "\n  click PALETTE ITEM [KEYS]  ", "\n  report  ", "\n  cancel-progress VALUE [PHASE] "})
        EXPECT_NE(outcome.out.find(shown), std::string::npos) << shown << "\n" << outcome.out;

    // Asked for, the usage goes to stdout with status 0; after an option it does not know, the
    // program prints it to stderr and ends with 2.
    const Outcome unknown = Run({"--verbose"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("usage: lvhost"), std::string::npos);
    EXPECT_TRUE(SandboxGone());
}

// A table of small scenarios, nearly all of them wrong in one way. A malformed line is reported at
// its own number. An answer that does not get used is reported at the next line played, or, when
// no line follows, at its own with "an answer was never used".
TEST_F(LvhostTest, ScenarioFaultsNameTheirLineAndFailTheRun)
{
    struct Case {
        // The whole text of the scenario. Those not built on kStart count their lines from 1.
        std::string scenario;
        // 0 for the few that must play through, 1 for a fault in the scenario.
        int status;
        std::string message;  // in what lvhost writes to stderr
    };
    const Case cases[] = {
        {"handover\nidentify x\n", 1, "line 2: identify takes a request kind number"},
        {"handover\nidentify 2 \n", 0, ""},
        {"frobnicate\n", 1, "line 1: unknown action \"frobnicate\"\n"},
        // The language dialog opens and nobody answers it.
        {std::string(kStart) + "choose 32501 2\nrelease\n", 1, "line 4:"},
        // An answer no dialog ever used.
        {std::string(kStart) + "answer 32734 click 2\nmenu\n", 1, "line 5:"},
        {std::string(kStart) + "answer 32734 click 2\n", 1, "line 4: an answer was never used"},
        {std::string(kStart) + "answer 32734 click 2\nchoose 32501 2\nrelease\n", 0, ""},
        // Typing and picking in a dialog: steps it cannot take, an item the
        // dialog lacks.
        {std::string(kStart) + "answer 32734 type 3\n", 1, "line 4: answer takes click ITEM"},
        {std::string(kStart) + "answer 32734 pick 3\n", 1, "line 4: answer takes click ITEM"},
        {std::string(kStart) + "answer 32734 type 99 x click 1\nchoose 32501 2\n", 1, "line 5:"},
        // File, point, polygon and element answers: unused, or not fitting.
        {std::string(kStart) + "file C:\\a.txt\nmenu\n", 1, "line 5:"},
        {std::string(kStart) + "point 1 2\n", 1, "line 4: an answer was never used"},
        {std::string(kStart) + "polygon 1 2 3\n", 1, "line 4: polygon takes pairs"},
        {std::string(kStart) + "point x 2\n", 1, "line 4: point needs X Y"},
        {std::string(kStart) + "point nan 2\n", 1, "line 4: point needs X Y"},
        {std::string(kStart) + "polygon 1 inf\n", 1, "line 4: polygon takes pairs"},
        {std::string(kStart) + "alert 4\n", 1, "line 4: alert needs a button"},
        {std::string(kStart) + "folder cancel\nmenu\n", 1, "line 5:"},
        // A number edit takes numbers only.
        {std::string(kStart) + "choose 32501 1\nclick 32400 2\n"
                               "answer 32546 type 13 wide click 1\nclick 32401 7\n",
         1, "line 7:"},
        {std::string(kStart) + "pick-element tree 1\n", 1, "line 4: pick-element knows"},
        {std::string(kStart) + "pick-element hotspot 1\n", 1,
         "line 4: pick-element names an element the project does not have"},
        // The text import asks for a file that nobody chooses.
        {std::string(kStart) + "choose 32501 1\nclick 32400 2\nclick 32401 1\n", 1, "line 6:"},
        // A profile in the profile manager: a name, then pairs making an
        // area, once a name; a picker picks only a profile there is.
        {std::string(kStart) + "profile\n", 1, "line 4: profile needs a name"},
        {std::string(kStart) + "profile V 0 0 1\n", 1, "line 4: profile takes pairs"},
        {std::string(kStart) + "profile V 0 0 1 -1\n", 1, "line 4: profile needs at least three"},
        {std::string(kStart) + "profile V 0 0 1 0 2 0\n", 1,
         "line 4: profile \"V\": a profile of that name exists, or its polygon has no area"},
        {std::string(kStart) + "profile V 0 0 1 -1 2 0\nprofile V 0 0 1 -1 2 0\n", 1,
         "line 5: profile \"V\": a profile of that name exists"},
        {std::string(kStart) + "profile V 0 0 1 -1 2 0\nchoose lomvandor show-lomvandor-palette\n"
                               "click main-palette earthmoving\nanswer ditch-settings click "
                               "profile-from-manager pick profile 2 click ok\n"
                               "click earthmoving-palette ditch\n",
         1, "line 8: the user's side went wrong"},
        // The plan goes only where the host can write.
        {std::string(kStart) + "plan /etc/plan.svg\n", 1, "line 4: cannot write the plan"},
        // A folder or a file that is no project is refused, without an abort.
        {std::string(kStart) + "open C:\\Users\nrelease\n", 1,
         "line 4: cannot open C:\\Users: it is a folder"},
        {std::string(kStart) + "open C:\\none.lvproj\n", 1,
         "line 4: cannot open C:\\none.lvproj: it does not exist"},
        {std::string(kStart) + "project-file C:\\p.lvproj\nsave C:\\Users\n", 1,
         "line 5: cannot save C:\\Users: it is a folder"},
        {std::string(kStart) + "save \"C:\\Output\\a b.lvproj\n", 1, "line 4: save needs a file"},
        // The host saves into a folder there is; it makes none.
        {std::string(kStart) + "save C:\\Output\\Nowhere\\a.lvproj\n", 1,
         "line 4: cannot save C:\\Output\\Nowhere\\a.lvproj: its folder C:\\Output\\Nowhere "
         "does not exist\n"},
        // The host comes in language versions of its own.
        {"host-version XYZ\n" + std::string(kStart), 1,
         "line 1: host-version names no language version \"XYZ\"; the host comes in INT, GER, "
         "AUT, NOR"},
        // Names: of a palette, an item, a dialog, a menu; and the hint for
        // an answer that comes too late.
        {std::string(kStart) + "choose lomvandor show-lomvandor-palette\nclick main-palette none\n",
         1, "line 5: click names no item \"none\" of the palette main-palette\n"},
        // A typo: the names nearest to it are offered.
        {std::string(kStart) +
             "choose lomvandor show-lomvandor-palette\nclick main-palette show-coordinate\n",
         1,
         "line 5: click names no item \"show-coordinate\" of the palette main-palette; the "
         "nearest: show-coordinates\n"},
        // The grid import's button is the Austrian host's only.
        {std::string(kStart) + "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
                               "click input-palette asc-file-import\n",
         1, "line 6: click names no item \"asc-file-import\" of the palette input-palette"},
        {std::string(kStart) + "choose lomvandor show-lomvandor-palette\nclick nowhere input\n", 1,
         "line 5: click names no palette \"nowhere\"\n"},
        {std::string(kStart) + "click main-palette input\n", 1,
         "line 4: click needs an open palette: main-palette is not\n"},
        {std::string(kStart) + "choose lomvandor hide\n", 1,
         "line 4: choose names no item \"hide\" of the menu lomvandor\n"},
        {std::string(kStart) + "choose lomvandor\n", 1, "line 4: choose needs a menu list"},
        {std::string(kStart) + "answer nowhere click ok\n", 1,
         "line 4: answer names no dialog \"nowhere\"\n"},
        {std::string(kStart) + "choose lomvandor language\nanswer language click ok\n", 1,
         "line 4: the user's side went wrong (see the faults); answers come before the line "
         "that opens the dialog"},
        {std::string(kStart) + "answer language click nothing\nchoose lomvandor language\n", 1,
         "line 5:"},
        {std::string(kStart) + "answer language mark ok 1 click ok\nchoose lomvandor language\n", 1,
         "line 5:"},
        // The host's settings dialogs.
        {std::string(kStart) + "settings window door\n", 1,
         "line 4: settings needs tool or object"},
        {std::string(kStart) + "settings object tree ok\n", 1, "line 4: settings needs an element"},
        {std::string(kStart) + "settings tool object TOOLONG ok\n", 1,
         "line 4: settings takes a variation"},
        {std::string(kStart) + "settings tool object ok part x\n", 1,
         "line 4: settings ok takes part N"},
        {std::string(kStart) + "settings object lamp cancel\n", 1,
         "line 4: an answer was never used"},
        // A progress cancel no window takes, or one before any value.
        {std::string(kStart) + "cancel-progress 5\nmenu\n", 1, "line 5:"},
        {std::string(kStart) + "cancel-progress 5 Reading\n", 1,
         "line 4: an answer was never used"},
        {std::string(kStart) + "cancel-progress -1\n", 1,
         "line 4: cancel-progress needs the value, from 0,"},
        // A number's exponent is no phase.
        {std::string(kStart) + "cancel-progress 1e308\n", 1,
         "line 4: cancel-progress needs the value, from 0,"},
        {std::string(kStart) + "cancel-progress 1 \"Reading\" Interpretation\n", 1,
         "line 4: cancel-progress takes one phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Outcome outcome = Run({Scenario(c.scenario).string()});
        // Checked apart from the status so that a crash or an abort shows as its signal, not
        // merely as a status of -1.
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        // The cases with an empty message are those expected to succeed; for them the status is
        // the check.
        if (!c.message.empty()) {
            EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        }
        // A failed run has to clear its sandbox away just as a successful one does.
        EXPECT_TRUE(SandboxGone());
    }
}

// What the host did is said as a sentence; what it was asked again, when it
// does it once, is told.
TEST_F(LvhostTest, ProjectLinesAndASecondHandoverAreToldAsTheHostSeesThem)
{
    // kStart already holds one handover, so the line added after it is the second. The output
    // folder is work itself, and C:\Output in the scenario leads there.
    const Outcome outcome =
        Run({"--out", work.string(),
             Scenario(std::string(kStart) +
                      "handover\nsave C:\\Output\\a.lvproj\nopen C:\\Output\\a.lvproj\nrelease\n")
                 .string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // One unbroken piece of text, so it proves the order of these lines and that nothing is
    // printed between them, including that the second handover is no fault.
    EXPECT_NE(outcome.out.find("SetImportedFuncAddrs: service table handed over\n"
                               "RegisterAddonMenu = 0x00000000\nInitializeAddon = 0x00000000\n"
                               "SetImportedFuncAddrs: the service table was handed over already\n"
                               "Save C:\\Output\\a.lvproj\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\nOpen C:\\Output\\a.lvproj\n"), std::string::npos) << outcome.out;
    EXPECT_TRUE(fs::exists(work / "a.lvproj"));
}

// A profile is the project's: a new project has none of the last one's, and
// an opened one has its own again.
TEST_F(LvhostTest, AProfileGoesAndComesWithItsProject)
{
    const Outcome outcome =
        Run({"--out", work.string(),
             Scenario(std::string(kStart) +
                      "profile V 0 0 1 -1 2 0\nsave C:\\Output\\v.lvproj\nclose\nnew\n"
                      "profile V 0 0 1 -2 2 0\nopen C:\\Output\\v.lvproj\nprofile W 0 0 1 -1 2 0\n"
                      "profile V 0 0 1 -1 2 0\nrelease\n")
                 .string()});
    // The failure is wanted: the last profile line must be refused, and that is what shows the
    // opened project has its V back.
    EXPECT_EQ(outcome.status, 1);
    // The y of -2.000 marks this as the V of the new project, since the saved one reaches only to
    // -1.000. Its number 1 shows that the new project started without profiles.
    EXPECT_NE(outcome.out.find("Profile 1 \"V\" made: 3 points, x 0.000 to 2.000, y -2.000 to "
                               "0.000\nOpen C:\\Output\\v.lvproj\n"),
              std::string::npos)
        << outcome.out;
    // Number 2 shows that the opened project came with exactly one profile before this.
    EXPECT_NE(outcome.out.find("Profile 2 \"W\" made"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.err.find("line 11: profile \"V\": a profile of that name exists"),
              std::string::npos)
        << outcome.err;
}

// An input nobody answered is told by what the add-on asked (its prompt) and
// the scenario line that answers it, not by the host's request codes, which
// the raw transcript keeps.
TEST_F(LvhostTest, AnUnansweredInputSaysWhatTheAddOnAskedAndWhichLineAnswersIt)
{
    // Opens the palettes and answers the settings dialog, so that the inputs on the drawing are
    // the only thing a case can leave unanswered.
    const std::string outline = std::string(kStart) +
                                "choose lomvandor show-lomvandor-palette\nclick main-palette 2\n"
                                "answer outline-settings click 9 click ok\n";
    const struct {
        // The outline asks for a point first and a polygon next. With nothing queued the point is
        // missing, with a point alone the polygon is missing, and with a polygon alone an answer
        // does wait but is of the wrong kind, which has a wording of its own.
        std::string answers;
        bool raw;
        std::string fault;
    } cases[] = {
        {"", false,
         "the add-on asked for a point (\"Define the first node of the outline\") and no answer "
         "waited: a point or pick-element line answers it\n"},
        {"", true,
         "HostInterface IPOI \"Define the first node of the outline\" was not answered\n"},
        {"point 1 2\n", false,
         "the add-on asked for a polygon (\"Define the next node of the outline\") and no answer "
         "waited: a polygon line answers it\n"},
        {"polygon 3 4\n", false,
         "the add-on asked for a point (\"Define the first node of the outline\") and the next "
         "answer does not fit it: a point or pick-element line answers it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        std::vector<std::string> args{
            Scenario(outline + c.answers + "click input-palette outline\n").string()};
        if (c.raw) args.insert(args.begin(), "--raw");
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("  fault: " + c.fault), std::string::npos) << outcome.out;
        // The two ways of telling must not mix: the raw transcript has none of the sentence, and
        // the plain one has none of the host's request names.
        EXPECT_EQ(outcome.out.find(c.raw ? "the add-on asked" : "HostInterface"), std::string::npos)
            << outcome.out;
    }
}

// Answers queued for a line that asks for none of them are named, inputs
// by what they answer, and the run does not tell the user to queue answers
// earlier: the answers are one too many, not late.
TEST_F(LvhostTest, AnAnswerLeftOverIsNamed)
{
    // The menu line that follows asks for nothing, so every queued answer is left over. The second
    // point has to come back with all its digits, 3750340.25, and not rounded as a stream's
    // default precision would do.
    const struct {
        std::string answers;
        std::string fault;
    } cases[] = {
        {"point 1 2\npoint 441100 3750340.25\n",
         "fault: 2 input answer(s) never asked for: point 1 2, point 441100 3750340.25\n"},
        {"answer language click ok\n", "fault: dialog language was never opened\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        const Outcome outcome =
            Run({Scenario(std::string(kStart) + c.answers + "menu\n").string()});
        EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("  " + c.fault), std::string::npos) << outcome.out;
        // This ending takes the place of the hint that answers come before the line that opens the
        // dialog, which fits a late answer but would mislead here; the checks below keep that hint
        // out of both streams.
        EXPECT_NE(outcome.err.find("(see the faults); the line asked for none of the answers left "
                                   "over\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out.find("answers come before"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err.find("answers come before"), std::string::npos) << outcome.err;
    }
}

// A mistyped item of an answer shows only once the dialog opens: both lines
// are named, the answer's with the names nearest to the typo.
TEST_F(LvhostTest, BlankLinesAndCommentsStandAnywhere)
{
    // Between queued answers and the line that uses them, and after an
    // action on its line; a '#' inside a word or a quoted path is the path's.
    const Outcome outcome =
        Run({"--out", work.string(),
             Scenario(std::string(kStart) + "answer language click ok   # the default language\n"
                                            "\n"
                                            "# the next line opens the dialog\n"
                                            "   \t\n"
                                            "choose lomvandor language # opens it\n"
                                            "save \"C:\\Output\\a #1.lvproj\"  # quoted\n"
                                            "save C:\\Output\\b#2.lvproj\n")
                 .string()});
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The answer was found and used although blank lines and comments stand between it and this
    // line, and the comment after the action did not become part of the item's name.
    EXPECT_NE(outcome.out.find("Menu lomvandor > language = 0x00000000\n"), std::string::npos)
        << outcome.out;
    // Cutting the lines at the first '#' would have left neither this name nor the next one whole.
    EXPECT_TRUE(fs::exists(work / "a #1.lvproj"));
    EXPECT_TRUE(fs::exists(work / "b#2.lvproj"));
    EXPECT_TRUE(SandboxGone());
}

TEST_F(LvhostTest, AMistypedAnswerNamesItsOwnLineAndTheLineThatOpensTheDialog)
{
    const Outcome outcome = Run(
        {Scenario(std::string(kStart) + "answer language click okk\nchoose lomvandor language\n")
             .string()});
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find("lvhost: line 5: the user's side went wrong (see the faults)\n"
                               "lvhost: line 4: answer names no item \"okk\" of the dialog "
                               "language; the nearest: ok"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(SandboxGone());
}

// Every name a scenario gives gets the same help when it is mistyped: the
// names nearest to it, whether it names an action, a menu, an item of a
// menu, a palette or a dialog.
TEST_F(LvhostTest, AMistypedNameOfAnyKindGetsTheNearestNames)
{
    const std::string open = std::string(kStart) + "choose lomvandor show-lomvandor-palette\n";
    const struct {
        std::string scenario;
        // Ends with a line break right after the suggestion, so the check also fails if further
        // names are offered behind the nearest one.
        std::string message;
    } cases[] = {
        {"handover\nregistr\n", "line 2: unknown action \"registr\"; the nearest: register\n"},
        {open + "clik main-palette input\n",
         "line 5: unknown action \"clik\"; the nearest: click\n"},
        {std::string(kStart) + "choose lomvando show-lomvandor-palette\n",
         "line 4: choose names no menu \"lomvando\"; the nearest: lomvandor\n"},
        {std::string(kStart) + "choose lomvandor show-lomvandor-palete\n",
         "line 4: choose names no item \"show-lomvandor-palete\" of the menu lomvandor; the "
         "nearest: show-lomvandor-palette\n"},
        {open + "click main-palete input\n",
         "line 5: click names no palette \"main-palete\"; the nearest: main-palette\n"},
        {open + "palette-close mainpalette\n",
         "line 5: palette-close names no palette \"mainpalette\"; the nearest: main-palette\n"},
        {std::string(kStart) + "answer langage click ok\n",
         "line 4: answer names no dialog \"langage\"; the nearest: language\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const Outcome outcome = Run({Scenario(c.scenario).string()});
        EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.err.find("lvhost: " + c.message), std::string::npos) << outcome.err;
        EXPECT_TRUE(SandboxGone());
    }
}

// What the README tells of the bundled scenarios: its table lists each file
// of samples/ once, and no other.
TEST_F(LvhostTest, TheReadmesTableListsEveryBundledScenario)
{
    // The path must not end in a slash, or parent_path below would give the folder itself and the
    // README would not be found beside it.
    const fs::path samples = LV_SAMPLES_DIR;
    std::vector<std::string> files, listed;
    // Looks at the folder's own entries only and goes by the extension, so the data folder beside
    // the scenarios is passed over.
    for (const fs::directory_entry& entry : fs::directory_iterator(samples))
        if (entry.path().extension() == ".scenario") files.push_back(entry.path().filename());
    std::istringstream readme(ReadAll(samples.parent_path() / "README.md"));
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("| `samples/", 0) == 0)
            listed.push_back(line.substr(11, line.find('`', 11) - 11));
    // The order of a directory listing is not specified, so both lists are sorted before they are
    // compared. Duplicates are kept on purpose: a scenario listed twice in the table fails the
    // test.
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, files);
}

TEST_F(LvhostTest, WindowsLineEndsAByteOrderMarkAndQuotedPathsPlayAsAnyOther)
{
    fs::create_directory(work / "out");
    // The bytes before handover are the UTF-8 byte order mark, and every line ends in CR LF. If
    // either stayed attached to a word, the first action or the last word of a line would not be
    // recognised.
    const Outcome outcome =
        Run({"--out", (work / "out").string(),
             Scenario("\xEF\xBB\xBFhandover\r\nregister\r\ninitialize\r\n"
                      "project-file \"C:\\Projects\\My Site.lvproj\" OFFSET DATA\r\n"
                      "open \"C:\\Projects\\My Site.lvproj\"\r\n"
                      "save \"C:\\Output\\My Project.lvproj\"\r\n"
                      "save C:\\Output\\Other Project.lvproj\r\nrelease\r\n")
                 .string()});
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_TRUE(fs::exists(work / "out" / "My Project.lvproj"));
    EXPECT_TRUE(fs::exists(work / "out" / "Other Project.lvproj"));
    // This is the file that would appear if a path were cut at its first blank. The quoted path
    // and the unquoted one with a blank both have to reach the host whole.
    EXPECT_FALSE(fs::exists(work / "out" / "My"));
    // The closing quote directly after DATA shows that the carriage return did not end up in the
    // stored text.
    EXPECT_NE(outcome.out.find("Project file C:\\Projects\\My Site.lvproj with add-on data "
                               "\"OFFSET DATA\"\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_TRUE(SandboxGone());
}

TEST_F(LvhostTest, ABinaryFileIsRefusedAsNoScenario)
{
    // The strings with zero bytes are given their length, since a plain literal would end at the
    // first zero. The ELF literal is split because the E would otherwise be read as one more
    // hexadecimal digit of the escape before it. In the fourth case C3 opens a two-byte character,
    // but 28 cannot continue one.
    const std::string cases[] = {
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        std::string("\x7f"
                    "ELF\x02\x01\x01",
                    7),
        std::string("handover\nregister\0\0\x05\n", 20),
        "handover\n\xC3\x28 bad\n",
        "handover\n\xED\xA0\x80\n",  // a surrogate written as UTF-8
    };
    for (const std::string& bytes : cases) {
        const fs::path path = work / "file.bin";
        std::ofstream(path, std::ios::binary) << bytes;
        const Outcome outcome = Run({path.string()});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("is not a scenario"), std::string::npos) << outcome.err;
        // The refusal must not copy the file's bytes to the terminal: line breaks, tabs and
        // printable ASCII are allowed, nothing else. Bytes from 80 hex up fail whether char is
        // signed, and they are negative, or unsigned, and they are too large.
        for (const std::string& text : {outcome.out, outcome.err})
            for (const char c : text)
                EXPECT_TRUE(c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7f)) << int(c);
        EXPECT_TRUE(SandboxGone());
    }
}

// The GIS object import: the host's object settings dialog, an item of the
// results' tab page by name and by number, a list row marked.
TEST_F(LvhostTest, HostSettingsDialogsTabPagesAndListMarksAreAnswered)
{
    // A shapefile keeps its attributes in a .dbf of the same base name, so both files are copied
    // under the new name. They go into work, where C:\Scenario\rivers.shp is looked up.
    for (const char* extension : {"shp", "dbf"})
        fs::copy_file(
            fs::path(LV_TEST_DATA_DIR) / "shp" / (std::string("polyline_zm.") + extension),
            work / (std::string("rivers.") + extension));
    const std::string start =
        std::string(kStart) + "choose lomvandor show-lomvandor-palette\nclick main-palette input\n";
    // The answers are queued in the order in which the import asks for them. The answer to the
    // host's own settings dialog is left out, as each case below adds its own or none.
    const std::string gis =
        start +
        "answer shapefile-import click as-gis-objects\nfile C:\\Scenario\\rivers.shp\n"
        "answer shapefile-gis-results click limited-import click results.12 click ok\n"
        "answer gis-object-selection mark fields 1 click ok\n"
        "answer gis-object-name type name Rivers click ok\n";
    // The first two cases answer the dialog, one with ok, which makes the objects, and one with
    // cancel, which makes none and still counts as a successful run. The third has no answer
    // waiting, and the fourth has one for the tool's dialog where the object's was opened.
    const struct {
        std::string settings;
        int status;
        std::string shown;
    } cases[] = {
        {"settings object object GISS ok\n", 0, "    Rivers: 5\n"},
        {"answer-host object 6 GISS cancel\n", 0, "  objects: 0\n"},
        {"", 1,
         "  fault: the add-on opened the host's object settings dialog for object GISS and no "
         "answer waited: a settings object object GISS line answers it\n"},
        {"settings tool object GISS ok\n", 1,
         "  fault: the add-on opened the host's object settings dialog for object GISS and the "
         "next settings line answers another: a settings object object GISS line answers it\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        const Outcome outcome =
            Run({Scenario(gis + c.settings + "click input-palette shape-file-import\nreport\n")
                     .string()});
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        // Expected in the failing cases too, because the results dialog is shown before the host's
        // settings dialog is reached.
        EXPECT_NE(outcome.out.find("shapefile-gis-results shows Identified elements 2, "
                                   "Importable elements 2, Elements to be corrected 0"),
                  std::string::npos)
            << outcome.out;
        EXPECT_NE(outcome.out.find(c.shown), std::string::npos) << outcome.out;
    }

    // The DXF layers: each read, or giving constraint lines, by a mark in
    // its column.
    fs::copy_file(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf", work / "d.dxf");
    // A mark names a row and, if wanted, a column. Row 1 alone reads 11 elements and row 2 alone
    // 14, so both together read 25; the imported counts do not add up like that, 5 and 11 giving
    // 11. Constraint lines appear only with the mark in column 2.
    const struct {
        std::string marks;
        std::string results;
        std::string lines;
    } layers[] = {
        {"", "read 0, imported 0", "constraint lines (lines): 0,"},
        {"mark layers 1", "read 11, imported 5", "constraint lines (lines): 0,"},
        {"mark layers 2 1", "read 14, imported 11", "constraint lines (lines): 0,"},
        {"mark layers 1 mark layers 2 mark layers 2 2", "read 25, imported 11",
         "constraint lines (lines): 4,"},
    };
    for (const auto& c : layers) {
        SCOPED_TRACE(c.marks);
        const Outcome outcome =
            Run({Scenario(start + "file C:\\Scenario\\d.dxf\nanswer dxf-import " + c.marks +
                          " click ok\nanswer import-results click ok\n"
                          "click input-palette dxf-file-import\nreport\n")
                     .string()});
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("import-results shows " + c.results), std::string::npos)
            << outcome.out;
        EXPECT_NE(outcome.out.find(c.lines), std::string::npos) << outcome.out;
    }
}

// Ctrl-C while the import reads a long file cancels its progress window as
// Esc does; the run stops after that line. A second signal stops it at once.
TEST_F(LvhostTest, CtrlCCancelsTheProgressWindowAndStopsAfterTheLine)
{
    // Long enough for the import still to be running when the signals arrive; with a short file
    // the run could be over before them.
    const long rows = 1000000;
    {
        // The block closes the stream at its end, so the file is fully written before the program
        // reads it. Row 1234 reads "234 1 1.5": the points lie on a raster of 1000 by 1000 and no
        // two share a place.
        std::ofstream points(work / "big.txt");
        for (long i = 0; i < rows; ++i) points << i % 1000 << " " << i / 1000 << " 1.5\n";
    }
    const std::string import =
        std::string(kStart) +
        "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
        "file C:\\Scenario\\big.txt\nanswer text-import click ok\nanswer import-results click ok\n";
    const std::string read = "click input-palette txt-file-import\nreport\n";
    const fs::path path = Scenario(import + read);
    // The click is shown in the transcript before the import behind it is done, so seeing that
    // text means that the long line is under way.
    const Outcome once = Run(
        {path.string()}, SignalsOnceShown(work / "out.txt", "Click input-palette txt", {SIGINT}));
    // The program ends by the signal itself and not with an exit status, so whoever started it can
    // see that it was interrupted.
    EXPECT_EQ(once.signal, SIGINT) << once.out << once.err;
    // Whatever phase the signal meets, the import ends in it with nothing
    // made: no phase follows the one cancelled, and the report window says
    // so.
    const size_t cancelled = once.out.find(") cancelled\n");
    ASSERT_NE(cancelled, std::string::npos) << once.out;
    // Searched from the cancelled phase onwards; progress lines before it are expected and do not
    // count.
    EXPECT_EQ(once.out.find("  progress: ", cancelled), std::string::npos) << once.out;
    EXPECT_NE(once.out.find(" was cancelled; nothing was created."), std::string::npos) << once.out;
    EXPECT_EQ(once.out.find("Project report"), std::string::npos);
    // Cancelling by Ctrl-C is not a fault of the scenario, so the message about the user's side
    // must stay away.
    EXPECT_EQ(once.err.find("went wrong"), std::string::npos) << once.err;
    EXPECT_NE(once.err.find("Ctrl-C cancelled the progress window\nlvhost: stopped after line 9"),
              std::string::npos)
        << once.err;
    EXPECT_TRUE(SandboxGone());

    // A cancel while the points are made undoes them all, and says so.
    const Outcome creating =
        Run({Scenario(import + "cancel-progress 512 Creation\n" + read).string()});
    EXPECT_EQ(creating.status, 0) << creating.out << creating.err;
    EXPECT_NE(creating.out.find("Survey points: the creation was cancelled; nothing was created."),
              std::string::npos)
        << creating.out;
    EXPECT_NE(creating.out.find("survey points (hotspots): 0\n"), std::string::npos)
        << creating.out;

    // A signal that presses no Esc lets the long import run on; a second one
    // while it does stops the run at once, before the report.
    const Outcome twice =
        Run({path.string()},
            SignalsOnceShown(work / "out.txt", "Click input-palette txt", {SIGTERM, SIGTERM}));
    // The report is missing and the message says "stopped at once", which tells this from a run
    // that stopped after finishing its line.
    EXPECT_EQ(twice.signal, SIGTERM) << twice.out << twice.err;
    EXPECT_NE(twice.err.find("stopped at once"), std::string::npos) << twice.err;
    EXPECT_EQ(twice.out.find("Project report"), std::string::npos);
    EXPECT_TRUE(SandboxGone());

    // The system may hand a signal to the thread that waits for the second
    // one: that thread still waits.
    const Outcome waiter = Run({path.string()}, [&](pid_t child) {
        WaitShown(work / "out.txt", "Click input-palette txt");
        pid_t thread = 0;
        // Lists the threads of the process. The main thread's id equals the process id, so any
        // other id found is taken as the thread that waits for signals.
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(child) + "/task"))
            if (const pid_t id = std::stoi(task.path().filename().string()); id != child)
                thread = id;
        // A failure leaves only this function; Run then still waits for the child, which plays to
        // its end.
        ASSERT_NE(thread, 0);
        // The first signal goes into that thread's own set and is awaited there; the second goes
        // to the process as usual and has to be the one that stops the run.
        SignalTaken(child, SIGTERM, thread);
        SignalTaken(child, SIGTERM);
    });
    EXPECT_EQ(waiter.signal, SIGTERM) << waiter.out << waiter.err;
    EXPECT_NE(waiter.err.find("stopped at once"), std::string::npos) << waiter.err;
    EXPECT_TRUE(SandboxGone());
}

TEST_F(LvhostTest, AFolderAsScenarioIsRefused)
{
    fs::create_directory(work / "folder");
    const Outcome outcome = Run({(work / "folder").string()});
    // Refusals before the first line is played, such as a bad option, a binary file or this
    // folder, give 2; a fault in a scenario's line gives 1.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("is a folder"), std::string::npos) << outcome.err;
    EXPECT_TRUE(SandboxGone());
}

// The output folder must exist and take files: a run that could not write
// its output stops before its first line rather than at its first write.
TEST_F(LvhostTest, AnOutputFolderThatTakesNoFilesIsRefusedAtTheStart)
{
    std::ofstream(work / "file.txt") << "x";
    fs::create_directory(work / "locked");
    // The superuser writes anywhere but in a folder of the kernel's.
    const fs::path locked = geteuid() == 0 ? fs::path("/proc") : work / "locked";
    // Reading and entering stay allowed and only writing is taken away, so the folder exists and
    // can be looked into but takes no new file.
    fs::permissions(work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Three ways in which an output folder can be wrong: not there, a file in its place, and there
    // but not writable. The last message is checked only up to its bracket, because the reason in
    // it depends on the system.
    const struct {
        fs::path out;
        std::string message;
    } cases[] = {
        {work / "none", "does not exist: --out names a folder that exists\n"},
        {work / "file.txt", "is no folder\n"},
        {locked, "takes no files ("},
    };
    // The plan line is the write that would fail if the folder were checked no earlier than at its
    // first use.
    const fs::path scenario = Scenario(std::string(kStart) + "plan C:\\Output\\plan.svg\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const Outcome outcome = Run({"--out", c.out.string(), scenario.string()});
        EXPECT_EQ(outcome.status, 2) << outcome.out << outcome.err;
        EXPECT_NE(outcome.err.find("lvhost: the output folder " + c.out.string() + " " + c.message),
                  std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(SandboxGone());
    }
    // Gives the folder its rights back before TearDown removes the work folder.
    fs::permissions(work / "locked", fs::perms::owner_all);
}

TEST_F(LvhostTest, RegisteringAgainKeepsOneMenuAndOneHandlerEach)
{
    // Releases the add-on and brings it up a second time within one process; the menu line then
    // prints what the host has registered, where a second registration that was added to the first
    // would show twice.
    const Outcome outcome =
        Run({Scenario(std::string(kStart) + "release\nregister\ninitialize\nmenu\nrelease\n")
                 .string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const size_t menus = outcome.out.find("Menu 32501:");
    ASSERT_NE(menus, std::string::npos) << outcome.out;
    // Searching on from one character past the first match finds a second menu if there is one.
    EXPECT_EQ(outcome.out.find("Menu 32501:", menus + 1), std::string::npos) << outcome.out;
    const size_t handlers = outcome.out.find("Menu handlers:");
    ASSERT_NE(handlers, std::string::npos);
    const std::string line =
        outcome.out.substr(handlers, outcome.out.find('\n', handlers) - handlers);
    // Drops the label and splits the rest at blanks; each entry may occur once. The whole line is
    // shown on a failure, since the entry by itself says little.
    std::istringstream lists(line.substr(std::string("Menu handlers:").size()));
    std::vector<std::string> seen;
    for (std::string list; lists >> list;) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), list), 0) << line;
        seen.push_back(list);
    }
    // With no handlers at all the loop above would have nothing to object to, so an empty list has
    // to fail here.
    EXPECT_FALSE(seen.empty());
}

// The report window's shown lines are printed with the alerts of the line
// that wrote them: a drawing without its EOF says where it ends.
TEST_F(LvhostTest, ShownReportLinesArePrintedWithTheAlerts)
{
    std::ifstream sample(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf",
                         std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(sample)), {});
    // A DXF file ends with the group code 0 and the value EOF on two lines. The last such pair is
    // where the text is cut, so everything before it stays as it was.
    const size_t end = text.rfind("0\nEOF");
    // Must hold before the cut: resizing to npos would throw instead of giving a readable failure.
    ASSERT_NE(end, std::string::npos);
    text.resize(end);
    std::ofstream(work / "cut.dxf", std::ios::binary) << text;
    // The number of line ends in the cut text is the line the report has to name, so the test
    // still holds if the sample drawing grows or shrinks.
    const std::string lines = std::to_string(std::count(text.begin(), text.end(), '\n'));
    const Outcome outcome = Run(
        {Scenario(std::string(kStart) +
                  "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
                  "file C:\\Scenario\\cut.dxf\nanswer dxf-import click read-every-layer click ok\n"
                  "answer import-results click ok\nclick input-palette dxf-file-import\n")
             .string()});
    // A drawing that ends early is told to the user in an alert but is no fault of the scenario,
    // so the status stays 0.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("  alert: The file ends early: what was read before its end is "
                               "kept.\n  report: C:\\Scenario\\cut.dxf: line " +
                               lines + ": the file ends without EOF; what was read is kept\n"),
              std::string::npos)
        << outcome.out;
}

// A survey file's number with more after it gives no point where its first
// digits would put one: the line is left out and told with its place, and a
// count beyond an Int32 is told at its size.
TEST_F(LvhostTest, NumbersWithMoreAfterThemAndHugeCountsAreToldAsTheyAre)
{
    const std::string text = std::string("538623.5\t6543210.5\t101.5\n53 8623.5\t6543211.5\t1\n") +
                             "538624.5\t538623" + std::string(1, '\0') + ".57\t1\n" +
                             "538625.5\t6543213.5\t672.99abc\n";
    const std::string grid = "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\ncellsize 2\n"
                             "NODATA_value -9999\n1 171x0.678 3\n4 1710.41abc 6\n";
    // 100000 x 100000 is 10000000000 cells and the file gives 3 of them, so 9999999997 are
    // missing, far more than the 2147483647 an Int32 can hold.
    const std::string cells =
        "ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 0.01\n1 2 3\n";
    const std::string runsOn = ": a coordinate with more after its number\n";
    const std::string gridRunsOn = ": a grid value with more after its number\n";
    const struct {
        const char* file;
        std::string bytes;
        // One unbroken block, so the order of results, progress, alert and report lines is part of
        // what is checked.
        std::string shown;
    } cases[] = {
        {"p.txt", text,
         "  import-results shows read 1, imported 1, skipped 0\n"
         "  progress: Reading... (20 of 20)\n  progress: Converting... (20 of 20)\n"
         "  progress: Interpretation... 4 Points (4 of 4)\n  progress: Filter... (1 of 1)\n"
         "  progress: Creation... 1 Points (1 of 1)\n"
         "  alert: Lines left out, a coordinate with more after its number: 3\n"
         "  report: C:\\Scenario\\p.txt: line 2" + runsOn +
             "  report: C:\\Scenario\\p.txt: line 3" + runsOn +
             "  report: C:\\Scenario\\p.txt: line 4" + runsOn},
        {"g.asc", grid,
         "  import-results shows read 4, imported 4, skipped 0\n"
         "  progress: Reading... (20 of 20)\n  progress: Converting... (20 of 20)\n"
         "  progress: Interpretation... 2 Points (0 of 2)\n  progress: Filter... (1 of 1)\n"
         "  progress: Creation... 4 Points (4 of 4)\n"
         "  alert: Grid values left out, without a number, beyond the coordinate bound or beyond "
         "the grid: 2\n"
         "  report: C:\\Scenario\\g.asc: line 7" + gridRunsOn +
             "  report: C:\\Scenario\\g.asc: line 8" + gridRunsOn},
        {"h.asc", cells,
         "  alert: Grid values left out, without a number, beyond the coordinate bound or beyond "
         "the grid: 9999999997\n"
         "  report: C:\\Scenario\\h.asc: cells of NROWS x NCOLS missing at the end of the file: "
         "9999999997\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Writing a std::string puts out its full length, so the zero byte in p.txt reaches the
        // file.
        std::ofstream(work / c.file, std::ios::binary) << c.bytes;
        const bool isGrid = std::string(c.file).find(".asc") != std::string::npos;
        // The dialog and the button use different words for text files, text-import and
        // txt-file-import, so the button's name is put together separately below. The grid's
        // button exists only in the Austrian host, hence the host-version line in front for that
        // kind.
        const std::string kind = isGrid ? "asc" : "text";
        const Outcome outcome =
            Run({Scenario(std::string(isGrid ? "host-version AUT\n" : "") + kStart +
                          "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
                          "file C:\\Scenario\\" + c.file + "\nanswer " + kind +
                          "-import click ok\nanswer import-results click ok\nclick " +
                          (isGrid ? "input-asc-palette asc" : "input-palette txt") +
                          "-file-import\n")
                     .string()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(c.shown), std::string::npos) << outcome.out;
    }
}

TEST_F(LvhostTest, TimesGiveEachPlayedLineItsTimePeakAndProcessorTime)
{
    const Outcome outcome =
        Run({"--times", Scenario(std::string("# a comment\n") + kStart + "release\n").string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // Lines 2 to 5 play; the comment has no time.
    std::istringstream lines(outcome.out);
    std::vector<int> timed;
    for (std::string line; std::getline(lines, line);) {
        int number = 0;
        // Starting values that cannot pass the checks below, so a number that was not read cannot
        // go unnoticed.
        double wall = -1, peak = -1, user = -1, system = -1;
        char end = 0;
        if (line.rfind("  time line ", 0) != 0) continue;
        // The format has six fields but five must be read: the last would take a character after
        // the final "s", so five means that the line ends there.
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "  time line %d: %lf s, peak %lf MB, user %lf s, system %lf s%c",
                              &number, &wall, &peak, &user, &system, &end),
                  5)
            << line;
        // Times may be zero, as a short line can use less than the clock can tell; the memory peak
        // of a running process cannot.
        EXPECT_GE(wall, 0) << line;
        EXPECT_GT(peak, 0) << line;
        EXPECT_GE(user, 0) << line;
        EXPECT_GE(system, 0) << line;
        timed.push_back(number);
    }
    EXPECT_EQ(timed, (std::vector<int>{2, 3, 4, 5})) << outcome.out;
}

TEST_F(LvhostTest, ADamagedStoredOffsetIsReported)
{
    // The stored text has the usual form but holds an X that is no number and a Y of extreme size.
    // Opening the project must end in an alert, not in a fault, so the run still gives 0.
    const Outcome outcome = Run(
        {Scenario(std::string(kStart) + "project-file C:\\p.lvproj OFFSET DATA   X: nan Y: 1e308"
                                        "   SHAPE HEIGHT    H: *****\n"
                                        "open C:\\p.lvproj\nrelease\n")
             .string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("alert \"Error\": Error while reading the file. / OFFSET DATA"),
              std::string::npos)
        << outcome.out;
}

TEST_F(LvhostTest, ASignalStopsTheRunAndRemovesTheSandbox)
{
    // A pipe in place of a file lets the test decide when the scenario goes on: after the first
    // line the program waits for more and cannot finish by itself.
    const fs::path pipe = work / "pipe.scenario";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Outcome outcome = Run({pipe.string()}, [&](pid_t child) {
        // Opening a pipe for writing waits until the program opens it for reading. The stream
        // stays open to the end of this function; closing it sooner would be the end of the
        // scenario, and the run could finish before the signal.
        std::ofstream feed(pipe);
        // Flushed so that the line leaves the stream's buffer now, while the pipe stays open.
        feed << "handover\n" << std::flush;
        // Once the first line has played, the sandbox exists.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ReadAll(work / "out.txt").find("SetImportedFuncAddrs") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Without this the last check would prove little: an empty folder after the run counts
        // only if the sandbox was there before the signal.
        EXPECT_FALSE(SandboxGone());
        // A plain kill is enough for a single signal, and Run then waits for the process to end.
        kill(child, SIGTERM);
    });
    EXPECT_EQ(outcome.signal, SIGTERM) << outcome.out << outcome.err;
    EXPECT_TRUE(SandboxGone());
}

}  // namespace

}  // namespace LV_TEST_UNIT
