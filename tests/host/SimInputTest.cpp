// The simulated point, line and polygon input: what an unscripted request
// does, and the faults that make a test fail.

#include "SimInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "APIErrors.h"
#include "HostSim.h"

namespace LV_TEST_UNIT {

namespace {

// Sends point, line and polygon requests to the simulated host and checks how its queue of answers
// meets them. Ask clears the records, picks the one that fits the code and makes the interface
// call; the filled record stays in the fixture for the test to read. Unanswered requests and
// answers left in the queue both show up in Faults, so the moment at which a test reads them
// matters.
class SimInputTest : public ::testing::Test {
protected:
    GSErrCode Ask(UInt32 code)
    {
        std::memset(&point, 0, sizeof point);
        std::memset(&line, 0, sizeof line);
        std::memset(&poly, 0, sizeof poly);
        // The casts give the branches a common type; any code other than point and line gets the
        // polygon record.
        void* record = code == APIIo_PointInput  ? static_cast<void*>(&point)
                       : code == APIIo_LineInput ? static_cast<void*>(&line)
                                                 : static_cast<void*>(&poly);
        return host.Interface(code, record, nullptr, nullptr, nullptr, nullptr);
    }

    sim::HostSim host;
    API_PointInput point;
    API_LineInput line;
    API_PolyInput poly;
};

TEST_F(SimInputTest, UnscriptedInputIsAFaultAndCancels)
{
    EXPECT_EQ(Ask(APIIo_PointInput), APIERR_CANCEL);
    ASSERT_EQ(host.Input().Faults().size(), 1u);
    EXPECT_NE(host.Input().Faults()[0].find("IPOI \"\" was not answered"), std::string::npos)
        << host.Input().Faults()[0];
}

TEST_F(SimInputTest, AnswersMustFitTheRequest)
{
    host.Input().QueuePolygon({{0, 0, 0}});
    // The mismatch cancels the request but leaves the polygon queued, so the next request can take
    // it. The same happens to the point below, which a line request then accepts as its end point.
    EXPECT_EQ(Ask(APIIo_LineInput), APIERR_CANCEL);
    EXPECT_EQ(Ask(APIIo_PolyInput), NoError);
    host.Input().QueuePoint({1, 1, 1});
    EXPECT_EQ(Ask(APIIo_PolyInput), APIERR_CANCEL);
    EXPECT_EQ(Ask(APIIo_LineInput), NoError);
    EXPECT_EQ(line.endPoint.x, 1.0);
    // Cancels and errors answer any input.
    host.Input().QueueCancel();
    host.Input().QueueError(APIERR_BADVIEW);
    EXPECT_EQ(Ask(APIIo_PolyInput), APIERR_CANCEL);
    EXPECT_EQ(Ask(APIIo_PointInput), APIERR_BADVIEW);
    EXPECT_EQ(host.Input().Faults().size(), 2u);
    EXPECT_EQ(host.Input().RequestCodes().size(), 6u);
}

TEST_F(SimInputTest, AnswerNeverAskedForIsAFault)
{
    host.Input().QueuePoint({1, 1, 1});
    EXPECT_EQ(host.Input().Faults().size(), 1u);
}

TEST_F(SimInputTest, SnapFilterNeedsSettingUpAndHasRoomForItsKinds)
{
    API_SnapFilter filter;
    std::memset(&filter, 0, sizeof filter);
    Int32 kind = 3;
    // A zeroed filter does not count as set up, so the first add is refused.
    EXPECT_EQ(host.Interface(APIIo_AddSnapKind, &filter, &kind, nullptr, nullptr, nullptr),
              APIERR_BADPARS);
    Int16 value = 2;
    EXPECT_EQ(host.Interface(APIIo_InitSnapFilter, &filter, &value, nullptr, nullptr, nullptr),
              NoError);
    for (Int32 i = 0; i < API_SnapFilterCapacity; ++i)
        EXPECT_EQ(host.Interface(APIIo_AddSnapKind, &filter, &kind, nullptr, nullptr, nullptr),
                  NoError);
    EXPECT_EQ(host.Interface(APIIo_AddSnapKind, &filter, &kind, nullptr, nullptr, nullptr),
              APIERR_BADPARS);
    // The refused add left the count at capacity; adding the same kind repeatedly used a slot each
    // time.
    EXPECT_EQ(filter.kindCount, API_SnapFilterCapacity);
    EXPECT_EQ(filter.initValue, 2);
}

TEST_F(SimInputTest, CancelsAndRubberLinesAreRecorded)
{
    host.Log().Keep(true);
    EXPECT_EQ(host.Interface(APIIo_CancelInput, nullptr, nullptr, nullptr, nullptr, nullptr),
              NoError);
    API_RubberLine drawn{{1, 2, 3}, {4, 5, 6}, 2};
    EXPECT_EQ(host.Interface(APIIo_DrawRubberLine, &drawn, nullptr, nullptr, nullptr, nullptr),
              NoError);
    EXPECT_EQ(host.Input().Cancels(), 1);
    ASSERT_EQ(host.Input().RubberLines().size(), 1u);
    EXPECT_EQ(host.Input().RubberLines()[0].lineKind, 2);
    EXPECT_TRUE(host.Log().Contains("HostInterface INCA"));
}

}  // namespace

namespace {

// Global because NoteCursor is passed as a plain function pointer with nothing to carry a test's
// own data; it has to be cleared before each use.
std::vector<double> gCallbackSaw;

void NoteCursor(const API_CursorPos* cursor)
{
    gCallbackSaw.push_back(cursor->position.x);
}

// A watcher sees each cursor move after the add-on's callback did.
TEST_F(SimInputTest, TheWatcherFollowsTheCallback)
{
    gCallbackSaw.clear();
    std::vector<std::pair<double, size_t>> watched;
    host.Input().WatchCursor([&watched](const API_Coord3D& position) {
        // Stores how many positions the callback had seen by then. For the first move that is 1; a
        // watcher called ahead of the callback would store 0.
        watched.emplace_back(position.x, gCallbackSaw.size());
    });
    host.Input().QueuePoint({3, 0, 0}, {{1, 0, 0}, {2, 0, 0}});
    std::memset(&point, 0, sizeof point);
    EXPECT_EQ(host.Interface(APIIo_PointInput, &point, reinterpret_cast<void*>(&NoteCursor),
                             nullptr, nullptr, nullptr),
              NoError);
    // The final point 3 is the answer and not a cursor move, so it is missing here.
    EXPECT_EQ(gCallbackSaw, (std::vector<double>{1, 2}));
    EXPECT_EQ(watched, (std::vector<std::pair<double, size_t>>{{1, 1}, {2, 2}}));
}

}  // namespace

}  // namespace LV_TEST_UNIT
