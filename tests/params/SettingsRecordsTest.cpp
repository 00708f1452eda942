/*
 * Tests the settings records held by AppData: their defaults, Clear, ResetAfterLoad, the contour
 * record's accessors, and copying. ReadAll and DirectFields take a snapshot of the application
 * data, the first through the accessors by group, kind and id, the second from the fields
 * themselves. The tests compare such snapshots with a table of expected defaults or with a
 * snapshot taken before any change. The fixture creates the global AppData anew for each test and
 * destroys it afterwards.
 */
#include "params/SettingsRecords.h"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "HostFixture.h"
#include "foundation/TQ_List.h"
#include "params/AppData.h"

namespace LV_TEST_UNIT {

namespace {

// The defaults are compared to 17 digits, so expressions such as kPi / 3 (60 degrees in radians)
// have to give the very same double as the record holds.
constexpr double kPi = 3.14159265358979323846;
// The highest id in the defaults table is 26. Going on to 40 also checks that ids without a field
// read as 0 or as empty text.
constexpr int kMaxId = 40;

enum class Kind { Int, Double, Short, Text };
// The order follows the enum, whose values 0 to 3 are what the failure messages print as the kind.
const Kind kKinds[] = {Kind::Int, Kind::Double, Kind::Short, Kind::Text};

// Turns a text into a std::string that can be compared and printed. A null text becomes "<null>",
// so it stays distinct from an empty one.
std::string Text(const TQ_String& text)
{
    if (text.IsNull()) return "<null>";
    std::string result;
    // Each unit is cut down to one char, which is faithful for ASCII, and the texts stored by
    // these tests are ASCII.
    for (UInt32 i = 0; i < text.Length(); ++i) result += char(text.Units()[i]);
    return result;
}

// Formats a double so that equal strings mean equal values: 17 significant digits tell any two
// different finite doubles apart. 0.1 becomes "0.10000000000000001" and 30.0 becomes "30".
// Negative zero gives "-0" and would differ from "0".
std::string Number(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Every value the accessors of the groups 0 to 24 read, by (group, kind, id).
using Key = std::tuple<Int32, Kind, int>;
// All four accessors are asked for each id, because an id counts per kind: in group 21, id 20 is
// both a Short and a Double field. With 25 groups, 4 kinds and 41 ids the map holds 4100 entries,
// including those of groups and ids that have no field.
std::map<Key, std::string> ReadAll(const AppData& data)
{
    std::map<Key, std::string> values;
    for (Int32 group = 0; group <= 24; ++group) {
        for (int id = 0; id <= kMaxId; ++id) {
            const UInt16 field = UInt16(id);
            values[{group, Kind::Int, id}] = std::to_string(data.GetInt(group, field));
            values[{group, Kind::Double, id}] = Number(data.GetDouble(group, field));
            values[{group, Kind::Short, id}] = std::to_string(data.GetShort(group, field));
            values[{group, Kind::Text, id}] = Text(data.GetText(group, field));
        }
    }
    return values;
}

// The fields no accessor reaches.
std::vector<double> DirectFields(const AppData& data)
{
    // The order of the values is fixed: DefaultsOfEveryRecord lists its expected numbers in the
    // same order. The 12 single values come first, then red, green and blue of 4 colours, 24 in
    // all. A field added here needs its number at the same place there.
    const ContourLineSettings& contour = data.contourLineSettings;
    std::vector<double> values = {
        double(data.pointSettings.counter),
        double(contour.mainEvery),
        contour.editElementInfo,
        double(contour.editPointPen),
        double(contour.editConstraintPen),
        double(contour.editConstraintLineType),
        double(contour.editLayer),
        data.sideWalkSettings.thickness,
        data.sideWalkSettings.length2,
        double(data.curbSettings.curbValue1),
        double(data.curbSettings.curbValue2),
        data.curbSettings.curbLength,
    };
    // Ids 18 to 21 are the contour colours. They hold three values each, so they go through
    // GetColor and are not part of ReadAll.
    for (UInt16 id = 18; id <= 21; ++id) {
        const ColourTriple colour = contour.GetColor(id);
        values.insert(values.end(), {colour.red, colour.green, colour.blue});
    }
    return values;
}

// Gives each test an AppData of its own, reached through the global gAppData.
class SettingsRecordsTest : public HostTest {
protected:
    // Runs before the HostTest destructor, so the host is still there while the records are
    // released. RecordsLiveInListsAndCopy destroys the data itself, and this is then a second
    // call, which DestroyAppData has to accept.
    ~SettingsRecordsTest() override { DestroyAppData(); }

    // Static because it runs while the fixture is still being constructed; it touches no member.
    static AppData& Create()
    {
        CreateAppData();
        return *gAppData;
    }

    // Initialised after the HostTest base, so the host is set up before the records are built. The
    // reference is dead once DestroyAppData has run.
    AppData& data = Create();
};

// The defaults of every field. Fields left out default to 0 or the empty
// text; "font" stands for the font name passed in.
struct Default {
    Int32 group;
    Kind kind;
    int id;
    // Holds the whole numbers too; the test casts them to int for the Int and Short kinds.
    double number;
    // Needed in Text rows, where a std::string is built from it, which nullptr would not allow.
    // The other kinds do not look at it.
    const char* text;
};

constexpr Kind I = Kind::Int;
constexpr Kind D = Kind::Double;
constexpr Kind S = Kind::Short;
constexpr Kind T = Kind::Text;

// The rows are entered into a map by key, so their order is free, and group 5 does list 26 before
// 23. If a key occurred twice, the later row would win.
const Default kDefaults[] = {
    // General
    {0, S, 2, 10, nullptr},
    {0, S, 3, 5, nullptr},
    {0, D, 4, 3.0, nullptr},
    {0, D, 5, 6.0, nullptr},
    {0, D, 6, 0.5, nullptr},
    {0, S, 7, 77, nullptr},
    {0, D, 8, 0.01, nullptr},
    {0, D, 9, 10.0, nullptr},
    {0, S, 12, 10, nullptr},
    {0, S, 13, 1, nullptr},
    {0, S, 14, 2, nullptr},
    {0, S, 15, 2, nullptr},
    // Point
    {1, S, 0, 4, nullptr},
    {1, I, 1, 1, nullptr},
    {1, T, 2, 0, "Point"},
    // Constraint
    {2, S, 0, 64, nullptr},
    {2, I, 1, 1, nullptr},
    {2, I, 2, 1, nullptr},
    // Outline
    {3, S, 0, 13, nullptr},
    {3, S, 1, 13, nullptr},
    {3, I, 3, 65, nullptr},
    {3, I, 4, 1, nullptr},
    {3, I, 5, 1, nullptr},
    {3, T, 6, 0, "OUTLINE"},
    // Terrain
    {4, I, 0, 1, nullptr},
    {4, S, 1, 53, nullptr},
    {4, S, 2, 73, nullptr},
    {4, S, 3, 1, nullptr},
    {4, S, 4, 38, nullptr},
    {4, S, 5, 113, nullptr},
    {4, S, 6, 133, nullptr},
    {4, S, 7, 93, nullptr},
    {4, I, 8, 95, nullptr},
    {4, I, 9, 33, nullptr},
    {4, I, 10, 33, nullptr},
    {4, S, 11, 1, nullptr},
    {4, T, 12, 0, "TERRAIN"},
    {4, I, 13, 1, nullptr},
    {4, I, 14, 1, nullptr},
    {4, S, 15, 1, nullptr},
    // Contour lines
    {5, D, 1, 30.0, nullptr},
    {5, D, 2, 1.0, nullptr},
    {5, I, 3, 1, nullptr},
    {5, I, 4, 1, nullptr},
    {5, S, 5, 8, nullptr},
    {5, S, 6, 1, nullptr},
    {5, S, 7, 1, nullptr},
    {5, S, 10, 54, nullptr},
    {5, D, 15, 20.0, nullptr},
    {5, D, 16, 25.0, nullptr},
    {5, D, 17, 30.0, nullptr},
    {5, S, 22, 4, nullptr},
    {5, S, 26, 104, nullptr},
    {5, S, 23, 19, nullptr},
    {5, S, 25, 144, nullptr},
    {5, S, 24, 121, nullptr},
    // Road
    {6, I, 0, 1, nullptr},
    {6, D, 1, kPi / 3, nullptr},
    {6, D, 2, kPi / 3, nullptr},
    {6, D, 3, kPi / 4, nullptr},
    {6, D, 4, kPi / 4, nullptr},
    {6, T, 5, 0, "ROAD"},
    {6, S, 6, 99, nullptr},
    {6, S, 7, 78, nullptr},
    {6, S, 8, 77, nullptr},
    {6, S, 9, 6, nullptr},
    {6, S, 10, 1, nullptr},
    {6, S, 11, 4, nullptr},
    {6, S, 12, 4, nullptr},
    {6, S, 14, 3, nullptr},
    {6, S, 15, 5, nullptr},
    {6, D, 16, 2.0, nullptr},
    {6, D, 17, 2.0, nullptr},
    {6, D, 18, 2.0, nullptr},
    {6, D, 19, 2.0, nullptr},
    // Plateau
    {7, D, 1, 10.0, nullptr},
    {7, I, 2, 1, nullptr},
    {7, D, 3, kPi / 3, nullptr},
    {7, D, 4, kPi / 4, nullptr},
    {7, T, 5, 0, "PLATEAU"},
    {7, S, 6, 69, nullptr},
    {7, S, 7, 78, nullptr},
    {7, S, 8, 77, nullptr},
    {7, D, 9, 0.08726646259971647, nullptr},
    {7, S, 10, 6, nullptr},
    {7, S, 11, 1, nullptr},
    {7, S, 12, 4, nullptr},
    {7, S, 13, 4, nullptr},
    {7, S, 15, 3, nullptr},
    {7, S, 16, 5, nullptr},
    {7, D, 17, 2.0, nullptr},
    {7, D, 18, 2.0, nullptr},
    // Coloured area
    {8, S, 0, 1, nullptr},
    {8, I, 1, 1, nullptr},
    {8, T, 2, 0, "COLOURED AREA"},
    {8, D, 3, 0.01, nullptr},
    {8, S, 4, 6, nullptr},
    // Building
    {9, S, 0, 1, nullptr},
    {9, S, 1, 18, nullptr},
    {9, D, 3, 0.4363323129985824, nullptr},
    {9, S, 4, 50, nullptr},
    {9, S, 5, 65, nullptr},
    {9, S, 6, 2, nullptr},
    {9, S, 7, 19, nullptr},
    {9, S, 8, 1, nullptr},
    {9, I, 9, 1, nullptr},
    {9, T, 10, 0, "BUILDING"},
    {9, D, 11, 9.0, nullptr},
    {9, S, 12, 6, nullptr},
    // Wall
    {10, S, 0, 99, nullptr},
    {10, S, 1, 18, nullptr},
    {10, D, 2, 0.45, nullptr},
    {10, T, 3, 0, "left"},
    {10, S, 4, 4, nullptr},
    {10, S, 5, 2, nullptr},
    {10, S, 6, 19, nullptr},
    {10, S, 7, 1, nullptr},
    {10, I, 8, 1, nullptr},
    {10, T, 9, 0, "WALL"},
    {10, D, 10, 3.0, nullptr},
    {10, S, 11, 24, nullptr},
    // Sidewalk
    {11, I, 0, 1, nullptr},
    {11, T, 1, 0, "SIDEWALK"},
    {11, S, 2, 4, nullptr},
    {11, S, 3, 7, nullptr},
    {11, S, 4, 7, nullptr},
    {11, S, 5, 6, nullptr},
    {11, S, 8, 1, nullptr},
    {11, S, 9, 4, nullptr},
    {11, S, 10, 4, nullptr},
    {11, S, 11, 1, nullptr},
    // Basin
    {12, S, 0, 6, nullptr},
    {12, S, 1, 28, nullptr},
    {12, S, 2, 6, nullptr},
    {12, I, 3, 1, nullptr},
    {12, S, 4, 65, nullptr},
    {12, S, 5, 6, nullptr},
    {12, S, 6, 105, nullptr},
    {12, S, 7, 1, nullptr},
    {12, I, 8, 1, nullptr},
    {12, T, 9, 0, "BASIN"},
    {12, D, 10, 1.0, nullptr},
    // Markers (group 14 reads the same record)
    {13, I, 1, 1, nullptr},
    {13, S, 2, 3, nullptr},
    {13, D, 3, 3.0, nullptr},
    {13, S, 4, 1, nullptr},
    {13, S, 6, 1, nullptr},
    {13, T, 7, 0, "font"},
    {13, D, 8, 2.5, nullptr},
    {13, S, 10, 1, nullptr},
    {13, D, 13, 10.0, nullptr},
    {13, D, 14, 10.0, nullptr},
    {13, S, 15, 1, nullptr},
    // Retaining wall
    {15, D, 0, 0.5, nullptr},
    {15, D, 1, kPi / 2, nullptr},
    {15, D, 2, kPi / 2, nullptr},
    {15, S, 3, 1, nullptr},
    {15, S, 4, 6, nullptr},
    {15, S, 5, 53, nullptr},
    {15, S, 6, 1, nullptr},
    {15, S, 7, 4, nullptr},
    {15, S, 8, 2, nullptr},
    {15, S, 9, 19, nullptr},
    {15, T, 10, 0, "RETAINING WALL"},
    {15, I, 11, 1, nullptr},
    // Road cross-section
    {16, I, 0, 1, nullptr},
    {16, S, 2, 7, nullptr},
    {16, S, 3, 20, nullptr},
    {16, S, 4, 4, nullptr},
    {16, S, 5, 4, nullptr},
    {16, S, 6, 63, nullptr},
    {16, S, 7, 1, nullptr},
    {16, S, 8, 1, nullptr},
    {16, T, 9, 0, "font"},
    {16, D, 10, 2.0, nullptr},
    {16, S, 11, 1, nullptr},
    {16, S, 13, 1, nullptr},
    {16, S, 14, 1, nullptr},
    // Slope ranges
    {18, S, 0, 5, nullptr},
    {18, S, 1, 10, nullptr},
    {18, S, 2, 15, nullptr},
    {18, S, 3, 20, nullptr},
    {18, S, 4, 25, nullptr},
    {18, S, 5, 30, nullptr},
    {18, S, 6, 80, nullptr},
    {18, S, 7, 104, nullptr},
    {18, S, 8, 100, nullptr},
    {18, S, 9, 117, nullptr},
    {18, S, 10, 103, nullptr},
    {18, S, 11, 3, nullptr},
    {18, S, 12, 20, nullptr},
    {18, D, 14, 0.03, nullptr},
    {18, T, 18, 0, "font"},
    {18, D, 19, 2.5, nullptr},
    {18, S, 20, 1, nullptr},
    {18, S, 21, 1, nullptr},
    {18, I, 23, 1, nullptr},
    {18, S, 24, 1, nullptr},
    // Bridge
    {20, S, 0, 6, nullptr},
    {20, S, 1, 4, nullptr},
    {20, S, 2, 102, nullptr},
    {20, S, 3, 53, nullptr},
    {20, D, 4, 6.0, nullptr},
    {20, T, 5, 0, "left"},
    {20, S, 6, 24, nullptr},
    {20, S, 7, 102, nullptr},
    {20, S, 8, 24, nullptr},
    {20, S, 9, 1, nullptr},
    {20, I, 10, 1, nullptr},
    {20, T, 11, 0, "BRIDGE"},
    {20, D, 12, 0.2, nullptr},
    {20, S, 13, 1, nullptr},
    {20, S, 14, 1, nullptr},
    {20, D, 15, 0.5, nullptr},
    {20, D, 16, 0.1, nullptr},
    {20, D, 17, 0.5, nullptr},
    {20, D, 18, 0.1, nullptr},
    {20, S, 19, 1, nullptr},
    {20, S, 20, 1, nullptr},
    {20, D, 23, 0.9, nullptr},
    {20, D, 24, 1.435, nullptr},
    // Railway
    {21, I, 0, 1, nullptr},
    {21, D, 1, kPi / 3, nullptr},
    {21, D, 2, kPi / 3, nullptr},
    {21, D, 3, kPi / 4, nullptr},
    {21, D, 4, kPi / 4, nullptr},
    {21, T, 5, 0, "RAILWAY"},
    {21, S, 6, 99, nullptr},
    {21, S, 7, 3, nullptr},
    {21, S, 8, 76, nullptr},
    {21, S, 9, 78, nullptr},
    {21, S, 10, 77, nullptr},
    {21, S, 11, 6, nullptr},
    {21, S, 12, 1, nullptr},
    {21, S, 13, 4, nullptr},
    {21, S, 14, 4, nullptr},
    {21, S, 16, 3, nullptr},
    {21, S, 17, 5, nullptr},
    {21, D, 18, 2.0, nullptr},
    {21, D, 19, 2.0, nullptr},
    {21, S, 20, 1, nullptr},
    {21, D, 20, 1.0, nullptr},
    {21, D, 22, 1.435, nullptr},
    {21, D, 23, 0.6, nullptr},
    // Ditch; 8, 10 and 21 keep what they held (7, 8, 9 here)
    {22, S, 0, 1, nullptr},
    {22, S, 2, 1, nullptr},
    {22, D, 3, 3.0, nullptr},
    {22, D, 4, 1.0, nullptr},
    {22, D, 5, 1.0, nullptr},
    {22, S, 8, 7, nullptr},
    {22, D, 6, kPi / 3, nullptr},
    {22, D, 7, kPi / 3, nullptr},
    {22, D, 9, 0.05, nullptr},
    {22, S, 10, 8, nullptr},
    {22, S, 14, 4, nullptr},
    {22, S, 15, 4, nullptr},
    {22, S, 16, 6, nullptr},
    {22, S, 17, 77, nullptr},
    {22, S, 18, 6, nullptr},
    {22, I, 19, 1, nullptr},
    {22, T, 20, 0, "DITCH"},
    {22, D, 11, -1.5, nullptr},
    {22, D, 12, 1.5, nullptr},
    {22, D, 13, -1.0, nullptr},
    {22, S, 21, 9, nullptr},
    {22, S, 22, 1, nullptr},
    // Curb; 1 keeps what it held (11 here)
    {23, I, 11, 1, nullptr},
    {23, T, 10, 0, "CURB"},
    {23, S, 2, 6, nullptr},
    {23, S, 1, 11, nullptr},
    {23, S, 0, 1, nullptr},
    {23, S, 9, 6, nullptr},
    {23, S, 7, 4, nullptr},
    {23, S, 8, 4, nullptr},
    {23, D, 6, 0.2, nullptr},
    {23, D, 3, 0.1, nullptr},
    {23, D, 4, kPi / 2, nullptr},
    {23, D, 5, kPi / 2, nullptr},
    // Gradient marker
    {24, I, 8, 1, nullptr},
    {24, T, 9, 0, "GRADIENT"},
    {24, S, 0, 5, nullptr},
    {24, S, 5, 3, nullptr},
    {24, S, 6, 5, nullptr},
};

// Compares the accessor fields and the direct fields after SetDefaults. The expected map starts
// with 0 or empty text for each key and is then overwritten from kDefaults, so a field that gets a
// non-zero default without a row in the table fails too.
TEST_F(SettingsRecordsTest, DefaultsOfEveryRecord)
{
    // SetDefaults leaves these four fields alone. They get different non-zero values first, so the
    // table can tell a kept value from one that was reset or mixed up with another.
    data.ditchSettings.sizeA = 7;
    data.ditchSettings.profileIndex = 8;
    data.ditchSettings.ownArcResolution = 9;
    data.curbSettings.profileIndex = 11;
    data.SetDefaults(TQ_String("Arial"));

    // Filled over the same groups, kinds and ids as ReadAll, so both maps have the same keys.
    std::map<Key, std::string> expected;
    for (Int32 group = 0; group <= 24; ++group) {
        for (Kind kind : kKinds) {
            for (int id = 0; id <= kMaxId; ++id)
                expected[{group, kind, id}] = kind == Kind::Text     ? ""
                                              : kind == Kind::Double ? Number(0.0)
                                                                     : "0";
        }
    }
    for (const Default& d : kDefaults) {
        // The value is formatted the way ReadAll does it for the kind: 10 becomes "10" for a
        // Short, 0.01 becomes "0.01" printed to 17 digits for a Double.
        std::string value = d.kind == Kind::Text     ? std::string(d.text)
                            : d.kind == Kind::Double ? Number(d.number)
                                                     : std::to_string(int(d.number));
        // Stands for the name given to SetDefaults above; the two have to stay the same.
        if (value == "font") value = "Arial";
        expected[{d.group, d.kind, d.id}] = value;
        // Group 14 reads the marker record of group 13. Without this copy its keys would still
        // expect 0 and empty texts.
        if (d.group == 13) expected[{14, d.kind, d.id}] = value;
    }
    const std::map<Key, std::string> actual = ReadAll(data);
    for (const auto& [key, value] : expected) {
        const auto& [group, kind, id] = key;
        EXPECT_EQ(actual.at(key), value)
            << "group " << group << " kind " << int(kind) << " id " << id;
    }

    // The colours are written as n / 255.0 because the vectors are compared exactly; a rounded
    // decimal such as 0.5216 for 133 / 255.0 would not match.
    const std::vector<double> direct = {
        1,                                                     // point counter
        5,                                                     // mainEvery
        0.0,         4,           64,         1,           1,  // contour edit block
        0.15,        0.6,                                      // sidewalk thickness, length2
        0,           7,           1.0,                         // curb values and length
        133 / 255.0, 36 / 255.0,  5 / 255.0,  182 / 255.0, 116 / 255.0, 40 / 255.0,
        114 / 255.0, 166 / 255.0, 11 / 255.0, 210 / 255.0, 240 / 255.0, 4 / 255.0,
    };
    EXPECT_EQ(DirectFields(data), direct);
}

// The helper shows a null text as "<null>", so expecting "" demands font fields that are empty but
// not null. The three records checked are those that take the font name.
TEST_F(SettingsRecordsTest, MissingFontGivesEmptyFontTexts)
{
    data.SetDefaults(TQ_String());
    EXPECT_EQ(Text(data.sectionSettings.font), "");
    EXPECT_EQ(Text(data.markerSettings.font), "");
    EXPECT_EQ(Text(data.slopeRangeSettings.font), "");
}

// Every field written, then every record cleared: the records read as a
// freshly built application data does.
TEST_F(SettingsRecordsTest, ClearGivesTheConstructedRecord)
{
    // Both snapshots have to be taken before the first setter runs, since they are the reference
    // for the cleared records.
    const std::map<Key, std::string> fresh = ReadAll(data);
    const std::vector<double> freshDirect = DirectFields(data);

    // The counter runs on across the groups, so each group and id gets its own number, 1 + 41 *
    // group + id. It ends at 1025 for group 24 and id 40, which fits an Int16.
    int serial = 1;
    for (Int32 group = 0; group <= 24; ++group) {
        for (int id = 0; id <= kMaxId; ++id, ++serial) {
            const UInt16 field = UInt16(id);
            // All four setters are called for each id, whether or not the kind has such a field.
            // Where two of them reach the same field, as in the contour record, the later call
            // decides its value.
            data.SetInt(group, field, 1000 + serial);
            data.SetDouble(group, field, serial + 0.5);
            data.SetShort(group, field, Int16(serial));
            data.SetText(group, field, TQ_String("x"));
        }
    }
    data.SetDefaults(TQ_String("Arial"));  // the direct fields
    // The default of curbValue1 is 0, so SetDefaults gives Clear nothing to undo here; 3 does.
    data.curbSettings.curbValue1 = 3;
    // Guards the comparison below: if the setters had changed nothing, it would pass without Clear
    // doing any work.
    ASSERT_NE(ReadAll(data), fresh);

    // One call for each of the 22 records behind the groups 0 to 24: groups 17 and 19 have none,
    // and 13 and 14 share the marker record. A record left out would keep its values and fail the
    // comparison.
    data.pointSettings.Clear();
    data.constraintSettings.Clear();
    data.outlineSettings.Clear();
    // The terrain record is cleared by a free function and not by a member like the others.
    ClearTerrainDefaults(data.terrainSettings);
    data.contourLineSettings.Clear();
    data.diggingSettings.Clear();
    data.roadSettings.Clear();
    data.sectionSettings.Clear();
    data.paintSettings.Clear();
    data.wallSettings.Clear();
    data.buildingSettings.Clear();
    data.sideWalkSettings.Clear();
    data.basinSettings.Clear();
    data.markerSettings.Clear();
    data.obstacleSettings.Clear();
    data.generalSettings.Clear();
    data.slopeRangeSettings.Clear();
    data.bridgeSettings.Clear();
    data.railwaySettings.Clear();
    data.ditchSettings.Clear();
    data.curbSettings.Clear();
    data.gradientSettings.Clear();

    const std::map<Key, std::string> cleared = ReadAll(data);
    for (const auto& [key, value] : fresh) {
        const auto& [group, kind, id] = key;
        EXPECT_EQ(cleared.at(key), value)
            << "group " << group << " kind " << int(kind) << " id " << id;
    }
    EXPECT_EQ(DirectFields(data), freshDirect);
}

// ResetAfterLoad puts some fields back to their defaults and leaves others as they were. For each
// of the three records the test changes fields of both sorts and checks which changes survive.
TEST_F(SettingsRecordsTest, ResetAfterLoad)
{
    RailwaySettings railway;
    railway.SetDefaults();
    railway.layer = 7;
    railway.obstacleShow2D = 1;
    railway.obstaclePen = 9;
    railway.obstacleLineType = 9;
    railway.pen2D = 12;
    railway.ResetAfterLoad();
    EXPECT_EQ(railway.layer, 1);
    // Shorts 15, 16 and 17 are the obstacle fields set above. They return to 0, 3 and 5, the
    // values the defaults table has for group 21, while pen2D keeps its 12.
    EXPECT_EQ(railway.GetShort(15), 0);
    EXPECT_EQ(railway.GetShort(16), 3);
    EXPECT_EQ(railway.GetShort(17), 5);
    EXPECT_EQ(railway.pen2D, 12);

    BuildingSettings building;
    building.layer = 7;
    building.height = -2.0;
    building.buildingH = 4.0;
    building.roofMaterial = 12;
    building.ResetAfterLoad();
    EXPECT_EQ(building.GetInt(9), 1);
    // Doubles 11 and 13 come back as 9.0 and 0.0, as in the defaults table, so neither the -2.0
    // nor the 4.0 set above remains. The roof material is kept.
    EXPECT_EQ(building.GetDouble(11), 9.0);
    EXPECT_EQ(building.GetDouble(13), 0.0);
    EXPECT_EQ(building.roofMaterial, 12);

    BasinSettings basin;
    basin.layer = 7;
    basin.showFill = 0;
    basin.material = 3;
    basin.height = -0.5;
    basin.ResetAfterLoad();
    EXPECT_EQ(basin.GetInt(8), 1);
    EXPECT_EQ(basin.GetShort(7), 1);
    EXPECT_EQ(basin.GetShort(1), 28);
    // Unlike the building's, the basin's height survives even when negative; its default would be
    // 1.0.
    EXPECT_EQ(basin.height, -0.5);
}

// Works on a record of its own, outside AppData, so the accessors of the contour record itself are
// tested and not those that take a group.
TEST_F(SettingsRecordsTest, ContourRecordAccessors)
{
    ContourLineSettings contour;
    // Its 32-bit accessors reach the 16-bit fields; the layer is direct.
    contour.SetInt(10, 54);
    contour.SetInt(26, 104);
    // Id 3 is not served by this setter, so the 7 must vanish: the layer stays 0, and reading the
    // id gives 0 as well.
    contour.SetInt(3, 7);
    EXPECT_EQ(contour.mainPen, 54);
    EXPECT_EQ(contour.depthColourPen1, 104);
    EXPECT_EQ(contour.GetInt(26), 104);
    EXPECT_EQ(contour.GetShort(26), 104);
    EXPECT_EQ(contour.layer, 0);
    EXPECT_EQ(contour.GetInt(3), 0);

    // Id 20 lies inside the colour range of 18 to 21 and reaches depthColour3.
    contour.SetColor(20, {0.25, 0.5, 0.75});
    EXPECT_EQ(contour.depthColour3.green, 0.5);
    EXPECT_EQ(contour.GetColor(20).blue, 0.75);
    // 17 and 22 are the neighbours of the colour ids and belong to a number and a pen. SetColor
    // has to ignore them, and GetColor answers such an id with black.
    contour.SetColor(17, {1.0, 1.0, 1.0});
    contour.SetColor(22, {1.0, 1.0, 1.0});
    EXPECT_EQ(contour.maxDepth, 0.0);
    EXPECT_EQ(contour.depthPen, 0);
    const ColourTriple black = contour.GetColor(22);
    EXPECT_EQ(black.red + black.green + black.blue, 0.0);
}

// Checks that copies of a record own their texts, and that nothing stays allocated at the end.
TEST_F(SettingsRecordsTest, RecordsLiveInListsAndCopy)
{
    {
        // The inner block ends the life of the lists and records before the leak check below it.
        TQ_List<BridgeSettings> list;
        BridgeSettings bridge;
        bridge.SetDefaults();
        for (int i = 0; i < 20; ++i) {
            bridge.name.AssignAnsi(("B" + std::to_string(i)).c_str());
            bridge.pen3D = Int16(i);
            // The positions alternate between -1 and 0, so the items do not end up in a simple
            // counting order. The check below does not rely on the order: it matches each name
            // with the pen3D stored beside it, "B7" with 7.
            ASSERT_TRUE(list.Insert(bridge, i % 2 == 0 ? -1 : 0));
        }
        TQ_List<BridgeSettings> copy(list);
        // The source of all 20 items changes after the copy was made; an item that shared its text
        // would now read "changed".
        bridge.name.AssignAnsi("changed");
        ASSERT_EQ(copy.Count(), 20);
        for (Int32 i = 0; i < copy.Count(); ++i) {
            EXPECT_EQ(Text(copy[i].GetText(11)), "B" + std::to_string(copy[i].pen3D));
            EXPECT_EQ(Text(copy[i].position), "left");
        }

        BasinSettings basin;
        basin.SetDefaults();
        BasinSettings other;
        // The same check for Assign: the name of the source changes afterwards, and the target
        // must still read "BASIN".
        other.Assign(basin);
        basin.name.AssignAnsi("X");
        EXPECT_EQ(Text(other.GetText(9)), "BASIN");
        EXPECT_EQ(other.GetDouble(10), 1.0);
    }
    // The AppData made by the fixture holds memory too, so it has to go before the leaks are
    // counted. The member data must not be used after this line.
    DestroyAppData();
    ExpectNoLeaks();
}

}  // namespace

}  // namespace LV_TEST_UNIT
