/*
 * Checks the typed settings accessors of the single AppData object against a hand-written table of
 * which field ids each group offers for each value type. ParseIds and ValidIds expand that table
 * into sets; the first test writes through the accessors and compares what it reads back with
 * those sets, and the construction test uses the same group list. The fixture creates the global
 * object before each test body and destroys it afterwards, so values set by one test do not reach
 * the next. The remaining tests pin down cases that the table cannot express: fields reached
 * through two types, one call that fills several records, and teardown.
 */
#include "params/AppData.h"

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

// A new kind also has to be added to kKinds, to ValidIds (IsValid looks kinds up with at(), which
// throws on a missing one) and to both switches in the first test.
enum class Kind { Int, Double, Short, Text };
const Kind kKinds[] = {Kind::Int, Kind::Double, Kind::Short, Kind::Text};

// The fields each group's accessors reach, by type, as id ranges.
struct GroupIds {
    Int32 group;
    const char* ints;
    const char* doubles;
    const char* shorts;
    const char* texts;
};

// A row is exercised by the accessor test only if its group is also in kAllGroups. Rows 13 and 14
// have to stay identical, because group 14 is checked against the values written through 13.
const GroupIds kGroups[] = {
    {0, "", "4-6,8,9", "0-3,7,12-15", "10,11"},
    {1, "1", "5", "0", "2,4"},
    {2, "1,2", "", "0", ""},
    {3, "3-5", "", "0-2", "6"},
    {4, "0,8-10,13,14", "", "1-7,11,15-18", "12"},
    {5, "3,4", "0-2,14-17", "5-10,12,13,22-26", ""},
    {6, "0", "1-4,16-19", "6-15", "5"},
    {7, "2", "1,3,4,9,17,18", "0,6-8,10-16", "5"},
    {8, "1", "3", "0,4,5", "2"},
    {9, "9", "3,11,13", "0-2,4-8,12", "10"},
    {10, "8", "2,10", "0,1,4-7,11", "3,9"},
    {11, "0", "", "2-5,8-11", "1"},
    {12, "3,8", "10", "0-2,4-7", "9"},
    {13, "1", "3,5,8,13,14", "0,2,4,6,9-12,15", "7"},
    {14, "1", "3,5,8,13,14", "0,2,4,6,9-12,15", "7"},
    {15, "11", "0-2", "3-9", "10"},
    {16, "0", "1,10", "2-8,11-16", "9"},
    {18, "23", "14,19", "0-13,20-22,24", "15-18"},
    {20, "10", "4,12,15-18,23,24", "0-3,6-9,13,14,19-22", "5,11"},
    {21, "0", "1-4,18,19,22,23", "6-17,20,21,24", "5"},
    {22, "19", "1,3-7,9,11-13", "0,2,8,10,14-18,21,22", "20"},
    {23, "11", "3-6", "0-2,7-9", "10"},
    {24, "8", "10-12", "0-7", "9"},
};

// Expands a list such as "4-6,8,9" into {4, 5, 6, 8, 9}; both ends of a range are included and
// empty text gives an empty set. Ids cannot be negative, since a leading dash would be taken as a
// range with no first number and std::stoi would throw.
std::set<int> ParseIds(const std::string& text)
{
    std::set<int> ids;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        const size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        // Without a dash the part is a single id, treated as a range of length one; substr(0,
        // npos) above has then already taken the whole part.
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        for (int id = first; id <= last; ++id) ids.insert(id);
        // Steps over the comma. After the last part this lands past the end of the text, which
        // stops the loop.
        at = end + 1;
    }
    return ids;
}

// group -> kind -> ids.
std::map<Int32, std::map<Kind, std::set<int>>> ValidIds()
{
    std::map<Int32, std::map<Kind, std::set<int>>> valid;
    for (const GroupIds& g : kGroups) {
        valid[g.group][Kind::Int] = ParseIds(g.ints);
        valid[g.group][Kind::Double] = ParseIds(g.doubles);
        valid[g.group][Kind::Short] = ParseIds(g.shorts);
        valid[g.group][Kind::Text] = ParseIds(g.texts);
    }
    return valid;
}

bool IsValid(const std::map<Int32, std::map<Kind, std::set<int>>>& valid, Int32 group, Kind kind,
             int id)
{
    auto g = valid.find(group);
    // An unknown group gives false before at() is reached, so groups without a row count as having
    // no listed ids.
    return g != valid.end() && g->second.at(kind).count(id) != 0;
}

// The two irregular entries, checked on their own.
bool IsIrregular(Int32 group, Kind kind, int id)
{
    return (group == 9 && kind == Kind::Short && id == 9) ||
           (group == 21 && kind == Kind::Double && (id == 20 || id == 21));
}

// The highest listed id is 26, so the loops also probe ids past the end of every group.
constexpr int kMaxId = 40;
// Includes groups with no row in kGroups, such as -1, 17, 19 and 1000, to show that their writes
// are ignored and their reads give the empty results.
const Int32 kAllGroups[] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,
                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 1000};

// Narrows each unit to a char, which is enough for the ASCII texts used here but would garble
// others.
std::string Text(const TQ_String& text)
{
    std::string result;
    for (UInt32 i = 0; i < text.Length(); ++i) result += char(text.Units()[i]);
    return result;
}

// Null and empty are different states: the shared empty text is non-null while AppData exists and
// null once it is destroyed.
bool IsEmptyText(const TQ_String& text)
{
    return !text.IsNull() && text.Length() == 0;
}

class AppDataTest : public HostTest {
protected:
    // Runs before the HostTest destructor, so AppData is released while the host fixture is still
    // there. It also runs after the test that has already called DestroyAppData itself, so a
    // second call has to be harmless.
    ~AppDataTest() override { DestroyAppData(); }

    static AppData& Create()
    {
        // CreateAppData keeps an existing instance, so a fresh state here depends on the previous
        // test's destructor having run.
        CreateAppData();
        return *gAppData;
    }

    // Built once the host's table is handed over.
    AppData& data = Create();
};

// Writes a distinct value through every (group, type, id), the listed fields
// first and then everything else, and reads all back: each listed field holds
// its own value, everything else reads 0, 0.0 or the shared empty text.
TEST_F(AppDataTest, AccessorsReachExactlyTheListedFields)
{
    const auto valid = ValidIds();
    using Key = std::tuple<Int32, Kind, int>;
    std::map<Key, int> written;
    // One counter serves all kinds, so a value landing in the wrong field shows up as a mismatch.
    // There are 28 groups x 4 kinds x 41 ids less 3 irregular ones, 4589 writes, which fits Int16.
    int serial = 1;
    auto write = [&](Int32 group, Kind kind, int id) {
        const int value = serial++;
        const UInt16 field = UInt16(id);
        switch (kind) {
            case Kind::Int:
                // The offset puts the value beyond 16 bits, so a field that is stored or read too
                // narrowly would fail.
                data.SetInt(group, field, 100000 + value);
                break;
            case Kind::Double:
                // A quarter is exact in binary, so the read-back can compare with plain equality,
                // and the fraction would be lost in an integer field.
                data.SetDouble(group, field, value + 0.25);
                break;
            case Kind::Short:
                data.SetShort(group, field, Int16(value));
                break;
            case Kind::Text:
                data.SetText(group, field, TQ_String(("T" + std::to_string(value)).c_str()));
                break;
        }
        return value;
    };
    // Unlisted writes come second on purpose: if one of them reached a real field, it would
    // overwrite the value recorded for it and the read-back would fail.
    for (const bool listed : {true, false}) {
        for (Int32 group : kAllGroups) {
            if (group == 14) continue;  // shares 13's record, read back below
            for (Kind kind : kKinds) {
                for (int id = 0; id <= kMaxId; ++id) {
                    if (IsValid(valid, group, kind, id) != listed) continue;
                    // Writing 16-bit id 9 of group 9 would overwrite the listed 32-bit value
                    // already recorded for that id.
                    if (IsIrregular(group, kind, id)) continue;
                    const int value = write(group, kind, id);
                    if (listed) written[{group, kind, id}] = value;
                }
            }
        }
    }

    for (Int32 group : kAllGroups) {
        for (Kind kind : kKinds) {
            for (int id = 0; id <= kMaxId; ++id) {
                SCOPED_TRACE("group " + std::to_string(group) + " kind " +
                             std::to_string(int(kind)) + " id " + std::to_string(id));
                const Int32 source = group == 14 ? 13 : group;
                const bool listed = IsValid(valid, group, kind, id);
                // Only listed writes were recorded, so at() is reached for those alone; for group
                // 14 the key is looked up under 13.
                const int value = listed ? written.at({source, kind, id}) : 0;
                const UInt16 field = UInt16(id);
                switch (kind) {
                    case Kind::Int:
                        EXPECT_EQ(data.GetInt(group, field), listed ? 100000 + value : 0);
                        break;
                    case Kind::Double:
                        if (IsIrregular(group, kind, id)) {
                            // The track fields, as numbers.
                            const int track = written.at({group, Kind::Short, id});
                            EXPECT_EQ(data.GetDouble(group, field), double(track));
                        } else {
                            EXPECT_EQ(data.GetDouble(group, field), listed ? value + 0.25 : 0.0);
                        }
                        break;
                    case Kind::Short:
                        EXPECT_EQ(data.GetShort(group, field), listed ? UInt16(value) : 0);
                        break;
                    case Kind::Text:
                        if (listed) {
                            EXPECT_EQ(Text(data.GetText(group, field)),
                                      "T" + std::to_string(value));
                        } else {
                            // Compares addresses, so a separate empty string would not pass:
                            // GetText has to return a reference to the one shared object.
                            EXPECT_EQ(&data.GetText(group, field), &SettingsEmptyText());
                            EXPECT_TRUE(IsEmptyText(data.GetText(group, field)));
                        }
                        break;
                }
            }
        }
    }
}

TEST_F(AppDataTest, IrregularEntries)
{
    // A 16-bit write of the building layer lands in the 32-bit field.
    data.SetShort(SettingsGroup::Building, 9, 5);
    EXPECT_EQ(data.GetInt(SettingsGroup::Building, 9), 5);
    // The alias works for writing only; the 16-bit read of the same id still gives 0.
    EXPECT_EQ(data.GetShort(SettingsGroup::Building, 9), 0);
    EXPECT_EQ(data.buildingSettings.layer, 5);

    // The railway's track fields read as doubles and are not written as such.
    data.SetShort(SettingsGroup::Railway, 21, 1);
    EXPECT_EQ(data.GetDouble(SettingsGroup::Railway, 21), 1.0);
    // Both writes use the opposite of the value currently held, so either one taking effect would
    // change the reads below.
    data.SetDouble(SettingsGroup::Railway, 21, 0.0);
    data.SetDouble(SettingsGroup::Railway, 20, 1.0);
    EXPECT_EQ(data.GetShort(SettingsGroup::Railway, 21), 1);
    EXPECT_EQ(data.GetShort(SettingsGroup::Railway, 20), 0);
    EXPECT_EQ(data.GetDouble(SettingsGroup::Railway, 20), 0.0);

    // The two marker groups are one record.
    data.SetShort(SettingsGroup::LevelMarker, 2, 7);
    EXPECT_EQ(data.GetShort(SettingsGroup::PointMarker, 2), 7);
    data.SetDouble(SettingsGroup::PointMarker, 13, 2.5);
    EXPECT_EQ(data.markerSettings.markerStep1, 2.5);

    // 16-bit fields read zero-extended.
    data.SetShort(SettingsGroup::Road, 11, -1);
    EXPECT_EQ(data.GetShort(SettingsGroup::Road, 11), 0xFFFF);
    EXPECT_EQ(data.roadSettings.pen2D, -1);

    // The contour group's 32-bit ids are the layer and line type.
    data.SetInt(SettingsGroup::ContourLine, 3, 12);
    data.SetInt(SettingsGroup::ContourLine, 5, 99);
    EXPECT_EQ(data.contourLineSettings.layer, 12);
    EXPECT_EQ(data.contourLineSettings.pen, 0);
}

TEST_F(AppDataTest, ObstacleDisplayGoesIntoFourRecords)
{
    // Three different values, so swapped arguments or fields would be noticed.
    const Int16 show = 1, pen = 4, lineType = 2;
    data.SetObstacleDisplay(show, pen, lineType);
    // Each pair is a group and the id of its first field; show, pen and line type follow in
    // consecutive ids, for example 13, 14 and 15 in group 6.
    const std::pair<Int32, UInt16> firsts[] = {{6, 13}, {21, 15}, {0, 1}, {7, 14}};
    for (const auto& [group, first] : firsts) {
        SCOPED_TRACE(group);
        EXPECT_EQ(data.GetShort(group, first), 1);
        EXPECT_EQ(data.GetShort(group, UInt16(first + 1)), 4);
        EXPECT_EQ(data.GetShort(group, UInt16(first + 2)), 2);
    }
}

// After construction every number reads 0 and every text is empty, but for
// the construction values of a few 16-bit fields.
TEST_F(AppDataTest, ConstructionValues)
{
    const std::map<std::pair<Int32, int>, UInt16> constructed = {
        {{0, 12}, 1},  {{0, 13}, 1}, {{0, 14}, 2}, {{0, 15}, 2}, {{11, 11}, 1},
        {{18, 24}, 1}, {{23, 0}, 1}, {{24, 0}, 5}, {{24, 5}, 3}, {{24, 6}, 5},
    };
    const auto valid = ValidIds();
    for (const auto& [group, kinds] : valid) {
        for (int id = 0; id <= kMaxId; ++id) {
            SCOPED_TRACE("group " + std::to_string(group) + " id " + std::to_string(id));
            const UInt16 field = UInt16(id);
            EXPECT_EQ(data.GetInt(group, field), 0);
            EXPECT_EQ(data.GetDouble(group, field), 0.0);
            auto c = constructed.find({group, id});
            // The expected values are all in listed 16-bit fields; other ids, including unlisted
            // ones up to kMaxId, have to read 0.
            EXPECT_EQ(data.GetShort(group, field), c != constructed.end() ? c->second : 0);
            EXPECT_TRUE(IsEmptyText(data.GetText(group, field)));
        }
    }
    // Fields the accessors do not reach.
    EXPECT_EQ(data.pointSettings.counter, 0);
    EXPECT_EQ(data.contourLineSettings.mainEvery, 0);
    EXPECT_EQ(data.contourLineSettings.GetColor(18).red, 0.0);
    EXPECT_EQ(data.contourLineSettings.editPointPen, 0);
    EXPECT_EQ(data.contourLineSettings.editLayer, 0);
    EXPECT_EQ(data.sideWalkSettings.thickness, 0.0);
    EXPECT_EQ(data.curbSettings.curbValue2, 0);
    EXPECT_EQ(data.curbSettings.curbLength, 0.0);
    EXPECT_EQ(data.selectedObjectCount, 0);
    EXPECT_EQ(data.gEditedElementCount, 0);
}

TEST_F(AppDataTest, DestroyReleasesEveryText)
{
    data.SetText(SettingsGroup::Wall, 3, TQ_String("right"));
    data.SetDefaults(TQ_String("Arial"));
    CreateAppData();  // already there: kept as it is
    // The expected text differs from the "right" written first, so it comes from SetDefaults and
    // has survived the second create call.
    EXPECT_EQ(Text(gAppData->wallSettings.position), "left");
    // The fixture's data reference dangles from here on, so the checks below use only the global
    // pointer and free functions.
    DestroyAppData();
    EXPECT_EQ(gAppData, nullptr);
    EXPECT_TRUE(SettingsEmptyText().IsNull());
    // Has to come after DestroyAppData, since until then the settings still hold their texts.
    ExpectNoLeaks();
}

}  // namespace

}  // namespace LV_TEST_UNIT
