/*
 * Checks three services the host offers add-ons: report lines, the performance counter and the
 * progress window. The tests call the global functions an add-on would call, then look through
 * host.Reports() at what was recorded or steer the clock, the planned cancel and the Esc key. The
 * progress window is a small state machine: it must be opened before a phase or value is set, and
 * a cancel lasts until it is closed.
 */
#include "SimReport.h"

#include <string>
#include <type_traits>
#include <utility>

#include "APIErrors.h"
#include "APIInterface.h"
#include "APIReport.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

class SimReportTest : public HostTest {};

// va_start names the last parameter before the dots: its type must be one the
// default argument promotions keep, or the call is undefined (a bool is not).
template <typename Format, typename Flag>
constexpr bool NamedFlagKeepsItsType(GSErrCode (*)(Format, Flag, ...))
{
    // Unary plus applies the integral promotions without evaluating anything. An int stays an int
    // and passes; a bool becomes an int, so the types differ and the result is false.
    return std::is_same_v<Flag, decltype(+std::declval<Flag>())>;
}
// Taking the address lets the compiler deduce the type of the flag from the real declaration, so a
// later change to it stops the build.
static_assert(NamedFlagKeepsItsType(&HostWriteReport));

TEST_F(SimReportTest, ReportLinesAreFormattedAndKeptInOrder)
{
    EXPECT_EQ(HostWriteReport("first: %u", false, 12u), NoError);
    EXPECT_EQ(HostWriteReport("%s %.2f", true, "second", 1.5), NoError);
    // Longer than a line can be: the text is cut to 1023 characters, and the call still succeeds.
    EXPECT_EQ(HostWriteReport("%s", false, std::string(2000, 'x').c_str()), NoError);

    const auto& lines = host.Reports().ReportLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "first: 12");
    EXPECT_FALSE(lines[0].shown);
    EXPECT_EQ(lines[1].text, "second 1.50");
    EXPECT_TRUE(lines[1].shown);
    EXPECT_EQ(lines[2].text.size(), 1023u);
    EXPECT_TRUE(host.Log().Contains("HostWriteReport first: 12"));
}

TEST_F(SimReportTest, PerformanceCounterRunsOnOrFollowsTheTestsClock)
{
    const UInt64 a = HostPerformanceCounter();
    const UInt64 b = HostPerformanceCounter();
    EXPECT_GT(a, 0u);
    // Two quick readings may be equal, so the second is only required not to run backwards.
    EXPECT_GE(b, a);
    UInt64 now = 5'000'000;
    // The clock adds a million before it returns, so the first reading is 6,000,000. Exact values
    // also show that one call of the counter reads the clock once.
    host.Reports().SetClock([&now] { return now += 1'000'000; });
    EXPECT_EQ(HostPerformanceCounter(), 6'000'000u);
    EXPECT_EQ(HostPerformanceCounter(), 7'000'000u);
}

TEST_F(SimReportTest, ProgressWindowPhasesValuesAndCancel)
{
    Int32 value = 1;
    // Nothing to show a value in before the window opens.
    EXPECT_EQ(HostInterface(APIIo_SetProcessValue, &value), APIERR_GENERAL);

    const GS::UniString title("Lomvandor");
    const GS::UniString text("No Title");
    Int16 phases = 1;
    Int32 maximum = 4;
    // The interface takes untyped, non-const pointers, hence the cast; the title itself is not
    // meant to change.
    ASSERT_EQ(HostInterface(APIIo_InitProcessWindow, const_cast<GS::UniString*>(&title), &phases),
              NoError);
    ASSERT_EQ(HostInterface(APIIo_SetNextProcessPhase, const_cast<GS::UniString*>(&text), &maximum),
              NoError);
    // Values 1 and 2 pass, 3 and 4 report a cancel. The cancel is only an answer to the question:
    // the window stays open and still accepts value 4.
    host.Reports().CancelProgressAt(3);
    for (value = 1; value <= 4; ++value) {
        ASSERT_EQ(HostInterface(APIIo_SetProcessValue, &value), NoError);
        EXPECT_EQ(HostInterface(APIIo_IsProcessCanceled), value >= 3 ? APIERR_CANCEL : NoError);
    }
    EXPECT_TRUE(host.Reports().ProgressOpen());
    EXPECT_EQ(HostInterface(APIIo_CloseProcessWindow), NoError);
    EXPECT_FALSE(host.Reports().ProgressOpen());

    const auto& recorded = host.Reports().Phases();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].title, "Lomvandor");
    EXPECT_EQ(recorded[0].text, "No Title");
    EXPECT_EQ(recorded[0].maximum, 4);
    EXPECT_EQ(recorded[0].lastValue, 4);
    // Four values were set, so four steps are counted, including those after the cancel.
    EXPECT_EQ(recorded[0].steps, 4);
    EXPECT_EQ(host.Reports().ProgressWindowsOpened(), 1);

    // A cancel planned for one phase comes only in that phase.
    const GS::UniString reading("Reading...");
    const GS::UniString interpreting("Interpretation... 9 Points");
    // The second argument is just the beginning of the phase text, so the number of points in it
    // does not matter.
    host.Reports().CancelProgressAt(2, "Interpretation...");
    ASSERT_EQ(HostInterface(APIIo_InitProcessWindow, const_cast<GS::UniString*>(&title), &phases),
              NoError);
    for (const GS::UniString* phase : {&reading, &interpreting}) {
        HostInterface(APIIo_SetNextProcessPhase, const_cast<GS::UniString*>(phase), &maximum);
        for (value = 1; value <= 3; ++value) {
            HostInterface(APIIo_SetProcessValue, &value);
            // In the first phase the values 2 and 3 must pass, although they reach the planned
            // value.
            const bool due = phase == &interpreting && value >= 2;
            EXPECT_EQ(HostInterface(APIIo_IsProcessCanceled), due ? APIERR_CANCEL : NoError);
        }
    }
    HostInterface(APIIo_CloseProcessWindow);

    // The user's Esc cancels the open window only, in any phase, and that
    // window stays cancelled; the next window asks again.
    bool esc = true;
    host.Reports().WatchEscape([&esc] { return esc; });
    // Switches the planned cancel off, which leaves the Esc key as the only source of a cancel.
    host.Reports().CancelProgressAt(-1);
    // Esc is down, but no window is open, so there is nothing to cancel.
    EXPECT_EQ(HostInterface(APIIo_IsProcessCanceled), NoError);
    ASSERT_EQ(HostInterface(APIIo_InitProcessWindow, const_cast<GS::UniString*>(&title), &phases),
              NoError);
    HostInterface(APIIo_SetNextProcessPhase, const_cast<GS::UniString*>(&reading), &maximum);
    EXPECT_EQ(HostInterface(APIIo_IsProcessCanceled), APIERR_CANCEL);
    esc = false;
    // The key is up again; the answer comes from the window, which remembers the cancel.
    EXPECT_EQ(HostInterface(APIIo_IsProcessCanceled), APIERR_CANCEL);
    HostInterface(APIIo_CloseProcessWindow);
    ASSERT_EQ(HostInterface(APIIo_InitProcessWindow, const_cast<GS::UniString*>(&title), &phases),
              NoError);
    HostInterface(APIIo_SetNextProcessPhase, const_cast<GS::UniString*>(&reading), &maximum);
    // A new window starts without the old cancel, and the key is no longer down.
    EXPECT_EQ(HostInterface(APIIo_IsProcessCanceled), NoError);
    HostInterface(APIIo_CloseProcessWindow);
    // Other requests still reach the rest of the interface.
    EXPECT_EQ(HostInterface(HostRequestCode("ZZZZ")), APIERR_BADREQUEST);
}

}  // namespace LV_TEST_UNIT
