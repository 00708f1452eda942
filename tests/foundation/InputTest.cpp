/*
 * Checks the prompts, reference points, snap filters and callbacks that are handed to the host for
 * point, line and polygon input. Tests queue the user's answers first, as clicks with cursor
 * moves, cancels or errors, then run the input and compare the outputs with the requests the
 * simulated host recorded. Two things outlive a single input and are tested across several: the
 * feedback function in gInputFeedback and the start point of the rubber line. The callbacks are
 * plain functions, so what they see is gathered in global lists that SetUp empties.
 */
#include "foundation/Input.h"

#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIInterface.h"
#include "HostFixture.h"
#include "SimInput.h"

namespace LV_TEST_UNIT {

namespace {

// Filled by Track, the cursor callback given to the host, while gFed is filled by Feed, the
// feedback function.
std::vector<API_Coord3D> gTracked;
std::vector<API_Coord3D> gFed;

void Track(const API_CursorPos* cursor)
{
    gTracked.push_back(cursor->position);
}

void Feed(const API_CursorPos* cursor)
{
    gFed.push_back(cursor->position);
}

// Does nothing; it only provides an address different from that of Feed.
void OtherFeed(const API_CursorPos*) {}

// Exact comparison is enough because the coordinates are passed through, not computed.
bool Same(const API_Coord3D& a, const API_Coord3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares raw bytes, padding included, so it holds only for records that were cleared as a whole.
// An array keeps its full size here, as it is taken by reference.
template <typename T>
bool AllZero(const T& record)
{
    T zero;
    std::memset(&zero, 0, sizeof zero);
    return std::memcmp(&record, &zero, sizeof record) == 0;
}

class InputTest : public HostTest {
protected:
    void SetUp() override
    {
        gTracked.clear();
        gFed.clear();
        // This global belongs to the code under test and would carry a function from one test into
        // the next. It is cleared before and after each one.
        gInputFeedback = nullptr;
    }

    void TearDown() override
    {
        gInputFeedback = nullptr;
        ExpectNoLeaks();
    }

    sim::PlanInput& Input() { return host.Input(); }

    // The prompt field of a point input prepared with that prompt.
    std::string PromptField(const TQ_String& prompt, API_PointInput& record)
    {
        PreparePointInput(record, prompt, nullptr, nullptr, nullptr, nullptr, TQ_NoSnapFilter);
        // The bounded length keeps the read inside the field even if the terminator were lost; the
        // result would then be longer than 255.
        return std::string(record.prompt, strnlen(record.prompt, sizeof record.prompt));
    }

    // Runs a first point input and then a line input from it, with reset on and 7 as the line's
    // option. Only the callback and feedback of the second step vary. The answers must be queued
    // beforehand, one for each step that is expected to run.
    GSErrCode AskLine(API_Coord3D& first, API_Coord3D& second, API_Neig& firstNeig,
                      API_Neig& secondNeig, API_CursorCallback secondCallback,
                      TQ_InputFeedback secondFeedback)
    {
        return GetLineWithPrompt(first, second, firstNeig, secondNeig, TQ_String("First"), nullptr,
                                 nullptr, nullptr, nullptr, TQ_NoSnapFilter, nullptr, nullptr,
                                 TQ_String("Second"), nullptr, 7, nullptr, nullptr, TQ_NoSnapFilter,
                                 secondCallback, secondFeedback, true);
    }
};

TEST_F(InputTest, PromptIsCutToItsFieldWithTheTerminatorKept)
{
    API_PointInput record;
    // 255 characters fill the field exactly, since the last of its 256 bytes is for the
    // terminator.
    EXPECT_EQ(PromptField(TQ_String(std::string(255, 'a').c_str()), record), std::string(255, 'a'));
    EXPECT_EQ(PromptField(TQ_String(std::string(300, 'b').c_str()), record), std::string(255, 'b'));
    EXPECT_EQ(record.prompt[255], 0);
    // The record takes the prompt in the ANSI code page: the two UTF-8 bytes of the last letter
    // become the single byte E9.
    EXPECT_EQ(PromptField(TQ_String("Caf\xC3\xA9", TQ_Enc_Utf8), record), "Caf\xE9");

    // Empty and null prompts leave the field as zeroed.
    for (const TQ_String& empty : {TQ_String(""), TQ_String()}) {
        // The record still holds the previous prompt in the first round, so this also shows that
        // old text is wiped.
        PromptField(empty, record);
        EXPECT_TRUE(AllZero(record.prompt));
    }
}

TEST_F(InputTest, PromptIsCutAtACharacterBoundaryOfADoubleByteCodePage)
{
    host.SetAnsiCodePage(932);
    // 128 characters of two bytes make 256, one more than the 255 that fit. 127 of them take 254
    // bytes and leave one byte unused, while a leading "a" shifts them so that 1 + 254 = 255 fills
    // the field.
    std::string kana;
    for (int i = 0; i < 128; ++i) kana += "\xE3\x81\x82";  // two bytes each in the code page
    struct Case {
        std::string prompt;
        size_t bytes;
    };
    const Case cases[] = {
        {kana, 254},        // a plain cut would keep a lone lead byte at 254
        {"a" + kana, 255},  // one single-byte character first: 'a' and 127 kana fill it
    };
    for (const Case& c : cases) {
        API_PointInput record;
        const std::string field = PromptField(TQ_String(c.prompt.c_str(), TQ_Enc_Utf8), record);
        EXPECT_EQ(field.size(), c.bytes) << c.prompt.size();
        // Whatever was kept reads back as whole characters of the original.
        const TQ_String back(field.c_str(), TQ_Enc_Ansi);
        const TQ_String original(c.prompt.c_str(), TQ_Enc_Utf8);
        // Compares only as many characters as were kept, because the original is longer.
        EXPECT_EQ(back.Compare(original, 0, 0, back.Length()), 0);
    }
}

TEST_F(InputTest, LongPromptsOfEveryInputKindAreCut)
{
    const TQ_String prompt(std::string(400, 'x').c_str());
    const API_Coord3D start{1, 2, 3};
    API_LineInput line;
    PrepareLineInput(line, start, prompt, nullptr, 0, nullptr, nullptr, TQ_NoSnapFilter);
    API_PolyInput poly;
    PreparePolyInput(poly, start, 1, prompt, nullptr, 0, nullptr);
    // A result of 255 also proves the terminator, as a field without one would give 256.
    EXPECT_EQ(strnlen(line.prompt, 256), 255u);
    EXPECT_EQ(strnlen(poly.prompt, 256), 255u);
}

TEST_F(InputTest, ReferencePointsOnlyAsAPair)
{
    const API_Coord3D a{1, 2, 3};
    const API_Coord3D b{4, 5, 6};
    API_InputOptions options;
    // The eight values go into words 0 to 7 in order; the words after them stay zero.
    FillInputOptions(options, 28, 29, 30, 31, 32, 33, 34, 35);
    EXPECT_EQ(options.words[7], 35);
    EXPECT_EQ(options.words[8], 0);

    API_PointInput record;
    PreparePointInput(record, TQ_String("p"), &options, &a, &b, nullptr, TQ_NoSnapFilter);
    EXPECT_TRUE(record.refPointsGiven);
    EXPECT_TRUE(Same(record.refPoint1, a));
    EXPECT_TRUE(Same(record.refPoint2, b));
    EXPECT_TRUE(record.optionsGiven);
    EXPECT_EQ(std::memcmp(&record.options, &options, sizeof options), 0);

    // Passes one of the two points at a time. The record still holds both points and the options
    // from the call above, so the checks also show that leftovers are cleared.
    for (const API_Coord3D* only : {&a, &b}) {
        const API_Coord3D* first = only == &a ? only : nullptr;
        const API_Coord3D* second = only == &b ? only : nullptr;
        PreparePointInput(record, TQ_String("p"), nullptr, first, second, nullptr, TQ_NoSnapFilter);
        EXPECT_FALSE(record.refPointsGiven);
        EXPECT_TRUE(AllZero(record.refPoint1));
        EXPECT_TRUE(AllZero(record.refPoint2));
        EXPECT_FALSE(record.optionsGiven);
        EXPECT_TRUE(AllZero(record.options));
    }
}

TEST_F(InputTest, SnapFilterRules)
{
    TQ_List<Int32> kinds;
    // Position -1 appends, which gives the order 3, 7 expected below.
    ASSERT_TRUE(kinds.Insert(3, -1));
    ASSERT_TRUE(kinds.Insert(7, -1));
    const TQ_List<Int32> none;
    struct Case {
        const TQ_List<Int32>* kinds;
        Int16 value;
        bool set;
        std::vector<Int16> inits;
        std::vector<Int32> added;
    };
    // The filter is set when there is a list of kinds, even an empty one, or a value; it stays
    // unset only when both are missing. A list without a value starts the filter with 1, and 0
    // counts as a value of its own.
    const Case cases[] = {
        {&kinds, TQ_NoSnapFilter, true, {1}, {3, 7}},
        {&kinds, 5, true, {5}, {3, 7}},
        {&none, TQ_NoSnapFilter, true, {1}, {}},
        {nullptr, 4, true, {4}, {}},
        {nullptr, 0, true, {0}, {}},
        {nullptr, TQ_NoSnapFilter, false, {}, {}},
    };
    for (const Case& c : cases) {
        sim::HostSim& sim = host;
        // The host's lists grow over all the rows, so only the difference counts.
        const size_t initsBefore = sim.Input().FilterInits().size();
        const size_t kindsBefore = sim.Input().FilterKinds().size();
        API_PointInput point;
        PreparePointInput(point, TQ_String(), nullptr, nullptr, nullptr, c.kinds, c.value);
        API_LineInput line;
        PrepareLineInput(line, API_Coord3D{}, TQ_String(), nullptr, 0, nullptr, c.kinds, c.value);
        for (const auto& [set, filter] :
             {std::pair{point.filterSet, point.filter}, std::pair{line.filterSet, line.filter}}) {
            EXPECT_EQ(set, c.set);
            EXPECT_EQ(filter.initialised, c.set);
            // An unset filter has no expected start value, and inits[0] would read past the empty
            // list.
            if (!c.set) continue;
            EXPECT_EQ(filter.initValue, c.inits[0]);
            EXPECT_EQ(std::vector<Int32>(filter.kinds, filter.kinds + filter.kindCount), c.added);
        }
        // Both inputs asked the host, each once per kind.
        EXPECT_EQ(sim.Input().FilterInits().size() - initsBefore, 2 * c.inits.size());
        EXPECT_EQ(sim.Input().FilterKinds().size() - kindsBefore, 2 * c.added.size());
    }
}

TEST_F(InputTest, PointInputGivesTheClickAndPassesTheCursor)
{
    API_Neig hit{};
    hit.kind = 4;
    hit.index = 2;
    // The arguments are the clicked point, the cursor positions reported on the way there and the
    // element that was hit.
    Input().QueuePoint({10, 20, 30}, {{1, 1, 0}, {2, 2, 0}}, hit);
    API_Coord3D point{9, 9, 9};
    API_Neig neig{};
    const API_Coord3D a{1, 0, 0};
    const API_Coord3D b{0, 1, 0};
    EXPECT_EQ(GetPointWithPrompt(point, neig, TQ_String("Define the point"), nullptr, &a, &b,
                                 nullptr, TQ_NoSnapFilter, Track, nullptr, true),
              NoError);
    EXPECT_TRUE(Same(point, {10, 20, 30}));
    EXPECT_EQ(neig.kind, 4);
    EXPECT_EQ(neig.index, 2);
    // Only the two moves reach the callback; the click itself comes back as the result.
    ASSERT_EQ(gTracked.size(), 2u);
    EXPECT_TRUE(Same(gTracked[1], {2, 2, 0}));
    ASSERT_EQ(Input().PointRequests().size(), 1u);
    EXPECT_STREQ(Input().PointRequests()[0].prompt, "Define the point");
    EXPECT_TRUE(Input().PointRequests()[0].refPointsGiven);
}

TEST_F(InputTest, FailedPointInputLeavesTheOutputsZero)
{
    for (GSErrCode code : {APIERR_CANCEL, APIERR_BADVIEW}) {
        // The cancel has a cursor move before it, to show that the last cursor position does not
        // end up in the output.
        if (code == APIERR_CANCEL)
            Input().QueueCancel({{5, 5, 5}});
        else
            Input().QueueError(code);
        // Both outputs start with values other than zero, so the checks below prove that they were
        // cleared.
        API_Coord3D point{9, 9, 9};
        API_Neig neig{};
        neig.kind = 3;
        EXPECT_EQ(GetPointWithPrompt(point, neig, TQ_String(), nullptr, nullptr, nullptr, nullptr,
                                     TQ_NoSnapFilter, nullptr, nullptr, true),
                  code);
        EXPECT_TRUE(AllZero(point));
        EXPECT_TRUE(AllZero(neig));
    }
}

TEST_F(InputTest, CancelledFirstPointNeverStartsTheLineInput)
{
    // One answer is enough: after the cancel the line input is not asked for, and the recorded
    // request codes show a single point input.
    Input().QueueCancel();
    API_Coord3D first{9, 9, 9};
    API_Coord3D second{9, 9, 9};
    API_Neig firstNeig{};
    API_Neig secondNeig{};
    EXPECT_EQ(AskLine(first, second, firstNeig, secondNeig, InputRubberLineCallback, Feed),
              APIERR_CANCEL);
    EXPECT_EQ(Input().RequestCodes(), std::vector<UInt32>{APIIo_PointInput});
    EXPECT_TRUE(AllZero(first));
    EXPECT_TRUE(AllZero(second));
    // The second feedback is not taken up either.
    EXPECT_EQ(gInputFeedback, nullptr);
}

TEST_F(InputTest, RubberLineRunsFromTheFirstPointToTheCursor)
{
    Input().QueuePoint({1, 2, 3});
    // The second answer carries two moves, and the rubber line callback draws one line for each.
    Input().QueuePoint({7, 8, 9}, {{4, 5, 6}, {6, 6, 6}});
    API_Coord3D first;
    API_Coord3D second;
    API_Neig firstNeig;
    API_Neig secondNeig;
    EXPECT_EQ(AskLine(first, second, firstNeig, secondNeig, InputRubberLineCallback, Feed),
              NoError);
    EXPECT_TRUE(Same(first, {1, 2, 3}));
    EXPECT_TRUE(Same(second, {7, 8, 9}));

    ASSERT_EQ(Input().LineRequests().size(), 1u);
    const API_LineInput& line = Input().LineRequests()[0];
    EXPECT_STREQ(line.prompt, "Second");
    // The clicked first point becomes the start of the line input, and the same point is the start
    // of the drawn lines below.
    EXPECT_TRUE(Same(line.startPoint, {1, 2, 3}));
    EXPECT_EQ(line.option, 7);

    const auto& lines = Input().RubberLines();
    ASSERT_EQ(lines.size(), 2u);
    for (const API_RubberLine& drawn : lines) {
        EXPECT_TRUE(Same(drawn.start, {1, 2, 3}));
        EXPECT_EQ(drawn.lineKind, 1);
    }
    EXPECT_TRUE(Same(lines[0].end, {4, 5, 6}));
    EXPECT_TRUE(Same(lines[1].end, {6, 6, 6}));
    // The feedback sees the same cursor positions after each line is drawn.
    ASSERT_EQ(gFed.size(), 2u);
    EXPECT_TRUE(Same(gFed[1], {6, 6, 6}));
}

// The outputs are settled step by step: the first point was already answered and stays, while the
// second is zeroed by its own cancel.
TEST_F(InputTest, CancelledLineKeepsTheFirstPoint)
{
    Input().QueuePoint({1, 2, 3});
    Input().QueueCancel();
    API_Coord3D first;
    API_Coord3D second{9, 9, 9};
    API_Neig firstNeig;
    API_Neig secondNeig;
    EXPECT_EQ(AskLine(first, second, firstNeig, secondNeig, InputRubberLineCallback, nullptr),
              APIERR_CANCEL);
    EXPECT_TRUE(Same(first, {1, 2, 3}));
    EXPECT_TRUE(AllZero(second));
}

TEST_F(InputTest, ResetRubberLineStartsAtTheOriginUntilALineInputStoresItsStart)
{
    // Handed straight to the callback below, with no input running, so each call draws one line
    // that reveals the stored start point.
    const API_CursorPos cursor{{5, 5, 0}};
    API_Coord3D point;
    API_Neig neig;

    // A line input without a second host callback stores no start point.
    Input().QueuePoint({1, 2, 3});
    Input().QueuePoint({4, 4, 4});
    API_Coord3D second;
    API_Neig secondNeig;
    // The clicked point {1, 2, 3} is returned, but without the host callback it is not stored, so
    // the line drawn next begins at the origin.
    ASSERT_EQ(AskLine(point, second, neig, secondNeig, nullptr, nullptr), NoError);
    InputRubberLineCallback(&cursor);

    // One with it does, and an input without reset keeps it.
    Input().QueuePoint({1, 2, 3});
    Input().QueuePoint({4, 4, 4});
    ASSERT_EQ(AskLine(point, second, neig, secondNeig, InputRubberLineCallback, nullptr), NoError);
    // This input passes false for reset, so its own click at the origin must not disturb the
    // stored {1, 2, 3}.
    Input().QueuePoint({0, 0, 0});
    ASSERT_EQ(GetPointWithPrompt(point, neig, TQ_String(), nullptr, nullptr, nullptr, nullptr,
                                 TQ_NoSnapFilter, nullptr, nullptr, false),
              NoError);
    InputRubberLineCallback(&cursor);

    // The same input with reset on puts the start back to the origin.
    Input().QueuePoint({0, 0, 0});
    ASSERT_EQ(GetPointWithPrompt(point, neig, TQ_String(), nullptr, nullptr, nullptr, nullptr,
                                 TQ_NoSnapFilter, nullptr, nullptr, true),
              NoError);
    InputRubberLineCallback(&cursor);

    const auto& lines = Input().RubberLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(Same(lines[0].start, {0, 0, 0}));
    EXPECT_TRUE(Same(lines[1].start, {1, 2, 3}));
    EXPECT_TRUE(Same(lines[2].start, {0, 0, 0}));
    EXPECT_EQ(lines[2].lineKind, 1);
    EXPECT_TRUE(Same(lines[2].end, {5, 5, 0}));
}

TEST_F(InputTest, FeedbackIsDroppedOnResetAndKeptWithout)
{
    API_Coord3D point;
    API_Neig neig;
    // Runs a whole point input with the given feedback and reset flag. What gInputFeedback holds
    // afterwards is what the next input would start with.
    auto ask = [&](TQ_InputFeedback feedback, bool reset) {
        Input().QueuePoint({0, 0, 0});
        GetPointWithPrompt(point, neig, TQ_String(), nullptr, nullptr, nullptr, nullptr,
                           TQ_NoSnapFilter, nullptr, feedback, reset);
    };
    ask(Feed, true);
    EXPECT_EQ(gInputFeedback, Feed);
    // Without reset, a null feedback leaves the earlier function in place and another function
    // replaces it. With reset, null clears it.
    ask(nullptr, false);
    EXPECT_EQ(gInputFeedback, Feed);
    ask(OtherFeed, false);
    EXPECT_EQ(gInputFeedback, OtherFeed);
    ask(nullptr, true);
    EXPECT_EQ(gInputFeedback, nullptr);
}

TEST_F(InputTest, PolygonInputRecord)
{
    API_InputOptions options;
    FillInputOptions(options, 1, 2, 3, 4, 5, 6, 7, 8);
    const API_Coord3D start{1, 2, 0};
    const API_Coord3D point{3, 4, 5};
    API_PolyInput record;
    PreparePolyInput(record, start, 3, TQ_String("Define the next node of the outline"), &options,
                     1, &point);
    EXPECT_STREQ(record.prompt, "Define the next node of the outline");
    EXPECT_EQ(record.method, 3);
    EXPECT_EQ(record.option, 1);
    EXPECT_TRUE(Same(record.startPoint, start));
    EXPECT_TRUE(record.pointGiven);
    EXPECT_TRUE(Same(record.point, point));
    EXPECT_TRUE(record.optionsGiven);
    EXPECT_EQ(record.options.words[0], 1);

    // Fills the same record again, so the flags, the options and the prompt of the first call must
    // be gone.
    PreparePolyInput(record, start, 1, TQ_String(), nullptr, 0, nullptr);
    EXPECT_FALSE(record.pointGiven);
    EXPECT_FALSE(record.optionsGiven);
    EXPECT_TRUE(AllZero(record.prompt));
    EXPECT_EQ(record.method, 1);

    // The caller runs the input itself.
    Input().QueuePolygon({{1, 2, 0}, {5, 2, 0}, {5, 6, 0}}, {{3, 3, 0}});
    // Static, because a lambda that is to become a plain function pointer cannot capture a local.
    // Being static it outlives the test run, hence the clear() before use.
    static std::vector<API_Coord3D> nodes;
    nodes.clear();
    API_InputNodeCallback added = [](const API_Coord3D* node) { nodes.push_back(*node); };
    // The cursor callback and the node callback travel as untyped pointers, so the compiler does
    // not check their signatures or their order.
    EXPECT_EQ(HostInterface(APIIo_PolyInput, &record, reinterpret_cast<void*>(&Track),
                            reinterpret_cast<void*>(added)),
              NoError);
    EXPECT_EQ(gTracked.size(), 1u);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_TRUE(Same(nodes[2], {5, 6, 0}));
    EXPECT_EQ(Input().PolyRequests().size(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
