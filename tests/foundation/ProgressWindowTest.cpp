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

TEST_F(ProgressWindowTest, LimitedUpdatesShowTheMultiplesAndTheMaximum)
{
    struct Case {
        Int32 maximum;
        Int32 most;
        Int32 shown;  // values that reach the host when every value is set
    };
    const Case cases[] = {
        {1000, 500, 500},             // every second value
        {1001, 500, 501},             // ... and the odd maximum
        {10, 500, 10},                // fewer values than the limit: all of them
        {0, 500, 0},      {7, 0, 7},  // no limit
    };
    for (const Case& c : cases) {
        {
            ProgressWindow progress;
            if (c.most > 0) progress.LimitUpdates(c.most);
            progress.NextPhase(c.maximum);
            for (Int32 v = 1; v <= c.maximum; ++v) progress.Set(v);
        }
        EXPECT_EQ(Phases().back().steps, c.shown) << c.maximum << " / " << c.most;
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
