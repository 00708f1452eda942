// The host's progress window: its title, phases and values as the host sees
// them, and that it closes on every way out.

#include "foundation/ProgressWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "SimReport.h"

namespace LV_TEST_UNIT {

namespace {

class ProgressWindowTest : public HostTest {
protected:
    const std::vector<sim::Reporting::Phase>& Phases() { return host.Reports().Phases(); }
};

TEST_F(ProgressWindowTest, PhasesCarryTheProductTitleAndStepCountsFromOneInEach)
{
    {
        ProgressWindow progress(2);
        EXPECT_TRUE(host.Reports().ProgressOpen());
        progress.NextPhase(3);
        for (int i = 0; i < 3; ++i) progress.Step();
        progress.NextPhase(TQ_StrDialogTitles, TQ_DialogTitlePleaseWait, 2);
        progress.Step();
    }
    EXPECT_FALSE(host.Reports().ProgressOpen());
    ASSERT_EQ(Phases().size(), 2u);
    EXPECT_EQ(Phases()[0].title, "Lomvandor");
    EXPECT_EQ(Phases()[0].text, "No Title");
    EXPECT_EQ(Phases()[0].maximum, 3);
    EXPECT_EQ(Phases()[0].lastValue, 3);
    EXPECT_EQ(Phases()[1].title, "Lomvandor");
    EXPECT_EQ(Phases()[1].maximum, 2);
    EXPECT_EQ(Phases()[1].lastValue, 1);
    EXPECT_EQ(host.Reports().ProgressWindowsOpened(), 1);
}

// With a limit, one value per step of maximum / limit reaches the host: a
// reader that reports in pieces larger than a step, or not on a step's
// first value, still moves the bar with each piece.
TEST_F(ProgressWindowTest, LimitedUpdatesShowOneValueAStepAndTheMaximum)
{
    struct Case {
        Int32 maximum;
        Int32 most;
        Int32 every;  // the values set: every, 2 * every, ... and the maximum
        Int32 shown;  // values that reach the host
    };
    const Case cases[] = {
        {1000, 500, 1, 501},             // every second value, and the first
        {1001, 500, 1, 502},             // ... and the odd maximum
        {10, 500, 1, 10},                // fewer values than the limit: all of them
        {0, 500, 1, 0},                  // an empty phase
        {7, 0, 1, 7},                    // no limit
        {100 << 20, 1000, 4 << 20, 25},  // 4 MB pieces of a 100 MB file
        {300000, 1000, 16384, 19},       // lines parsed 16,384 at a time
        {1000, 1000, 7, 143},            // pieces between two multiples
    };
    for (const Case& c : cases) {
        // The oracle: a piece shows when it enters a step no piece before
        // it entered.
        Int32 expected = 0;
        Int32 lastStep = -1;
        const Int32 width = c.most > 0 ? std::max(1, c.maximum / c.most) : 1;
        std::vector<Int32> values;
        for (Int32 v = c.every; v < c.maximum; v += c.every) values.push_back(v);
        if (c.maximum > 0) values.push_back(c.maximum);
        for (const Int32 v : values)
            if (c.most == 0 || v / width != lastStep || v == c.maximum) {
                ++expected;
                lastStep = v / width;
            }
        {
            ProgressWindow progress;
            if (c.most > 0) progress.LimitUpdates(c.most);
            progress.NextPhase(c.maximum);
            for (const Int32 v : values) progress.Set(v);
        }
        EXPECT_EQ(Phases().back().steps, c.shown) << c.maximum << " / " << c.every;
        EXPECT_EQ(Phases().back().steps, expected) << c.maximum << " / " << c.every;
        if (c.maximum > 0) {
            EXPECT_EQ(Phases().back().lastValue, c.maximum) << c.maximum;
        }
    }
}

TEST_F(ProgressWindowTest, ClosesOnceWhetherClosedEarlyOrLeftByAnException)
{
    {
        ProgressWindow progress(Int16(1));
        progress.Close();
        EXPECT_FALSE(host.Reports().ProgressOpen());
        progress.Close();
    }
    try {
        ProgressWindow progress(GS::UniString("Step"), 5);
        throw std::runtime_error("gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(host.Reports().ProgressOpen());
    EXPECT_EQ(host.Reports().ProgressWindowsOpened(), 2);
    const std::vector<std::string>& journal = host.Log().Lines();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "HostInterface CPWD"), 2);
    EXPECT_EQ(Phases().back().text, "Step");
}

TEST_F(ProgressWindowTest, CancelledOnceTheUserCancels)
{
    ProgressWindow progress;
    progress.NextPhase(10);
    host.Reports().CancelProgressAt(4);
    progress.Set(3);
    EXPECT_FALSE(progress.Cancelled());
    progress.Set(4);
    EXPECT_TRUE(progress.Cancelled());
}

}  // namespace

}  // namespace LV_TEST_UNIT
