// Shared by the settings-transfer tests: the default parameters of the
// library parts in resources/VRN_Library as handles in the add-on's memory,
// a host with a font list, and a round trip of one kind's settings record
// through its part's parameters.
//
// A round-trip case names, per table row, the parameter and the record field
// (by id) it carries. The runner fills every field with a distinct value,
// writes, checks each row's parameter, reads into a record of other values
// and expects exactly the rows' fields to change. Then it reads from lists
// that lack one parameter each: the read must fail with the record unchanged
// (for the rows a read uses) or succeed (for rows only written).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "APIElements.h"
#include "HostFixture.h"
#include "LibPartFiles.h"
#include "ParamRecords.h"
#include "foundation/TQ_String.h"
#include "params/FontList.h"
#include "params/ProjectOffset.h"
#include "params/SettingsRecords.h"
#include "shell/Globals.h"

namespace transfer_test {

// The fonts of the test host; the text tool's default font is the last.
constexpr const char* kListedFont = "Courier New";
constexpr const char* kDefaultFont = "Verdana";

inline std::vector<sim::PartParam> PartDefaults(const std::string& part)
{
    const std::string path =
        std::string(LV_TEST_DATA_DIR) + "/../../resources/VRN_Library/" + part + ".gsm";
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    sim::LibPartFile parsed;
    std::string error;
    if (!sim::ParseLibPartFile(text.str(), &parsed, &error)) ADD_FAILURE() << path << ": " << error;
    return parsed.params;
}

// The parameters as the host hands them out, leaving out the one named
// without.
inline API_AddParType** BuildParams(const std::vector<sim::PartParam>& params,
                                    const std::string& without = "")
{
    ParamRecords records;
    for (const sim::PartParam& p : params) {
        if (p.name == without) continue;
        const bool isArray = p.rows != 0 && p.columns != 0;
        if (p.type == APIParT_CString && isArray)
            records.Texts(p.name.c_str(), p.rows, p.columns, p.texts);
        else if (p.type == APIParT_CString)
            records.Text(p.name.c_str(), p.text);
        else if (isArray)
            records.Numbers(p.name.c_str(), p.rows, p.columns, p.numbers, p.type);
        else
            records.Number(p.name.c_str(), p.number, p.type);
    }
    return records.Build();
}

inline Int32 FindParam(API_AddParType** handle, const char* name)
{
    for (Int32 i = 0; i < ParamRecordCount(handle); ++i)
        if (std::strcmp(ParamRecord(handle, i).name, name) == 0) return i;
    return -1;
}

inline double NumberParam(API_AddParType** handle, const char* name)
{
    const Int32 index = FindParam(handle, name);
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? ParamRecord(handle, index).value.real : std::nan("");
}

inline std::u16string TextParam(API_AddParType** handle, const char* name)
{
    const Int32 index = FindParam(handle, name);
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? ParamText(handle, index) : u"?";
}

inline std::u16string Units(const TQ_String& text)
{
    return text.IsNull()
               ? u"(null)"
               : std::u16string(reinterpret_cast<const char16_t*>(text.Units()), text.Length());
}

// A host whose font list holds three fonts, with the text tool set to the
// last of them.
class TransferTest : public HostTest {
protected:
    void SetUp() override
    {
        host.Elements().AddFont("Arial", 0);
        host.Elements().AddFont(kListedFont, 0);
        const Int32 defaultIndex = host.Elements().AddFont(kDefaultFont, 0);
        API_Element text;
        std::memset(&text, 0, sizeof text);
        text.header.type = API_TextID;
        text.text.fontIndex = defaultIndex;
        host.Elements().SetElementDefaults(text);
        ASSERT_TRUE(BuildFontList());
        gProjectOffsetX = 5.0;
        gProjectOffsetY = -2.0;
    }

    // After the test body, so that its records are gone.
    void TearDown() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        ExpectNoLeaks();
    }
};

// A record field: one entry per distinct place of the record's field table,
// plus the fields a record keeps without an id (given ids from 1000 on).
struct FieldPlace {
    UInt16 id;
    SettingsStore store;
    UInt16 offset;
};

template <class Record>
std::vector<FieldPlace> FieldPlaces(const std::vector<FieldPlace>& extra)
{
    std::vector<FieldPlace> places;
    std::set<UInt16> offsets;
    for (UInt16 i = 0; i < Record::kFields.count; ++i) {
        const SettingsField& f = Record::kFields.fields[i];
        if (offsets.insert(f.offset).second) places.push_back({f.id, f.store, f.offset});
    }
    for (const FieldPlace& place : extra)
        if (offsets.insert(place.offset).second) places.push_back(place);
    return places;
}

template <class T>
T& At(void* record, const FieldPlace& place)
{
    return *reinterpret_cast<T*>(static_cast<char*>(record) + place.offset);
}

template <class T>
const T& At(const void* record, const FieldPlace& place)
{
    return *reinterpret_cast<const T*>(static_cast<const char*>(record) + place.offset);
}

// Distinct values for every field; seeds give records that differ everywhere.
template <class Record>
void Scramble(Record& record, const std::vector<FieldPlace>& places, int seed)
{
    for (size_t k = 0; k < places.size(); ++k) {
        const FieldPlace& place = places[k];
        switch (place.store) {
            case SettingsStore::I16:
                At<Int16>(&record, place) = Int16(seed * 100 + int(k));
                break;
            case SettingsStore::I32:
                At<Int32>(&record, place) = seed * 1000 + int(k);
                break;
            case SettingsStore::F64:
                At<double>(&record, place) = seed * 10.0 + double(k) * 0.125;
                break;
            case SettingsStore::Text:
                At<TQ_String>(&record, place)
                    .AssignAnsi(("text " + std::to_string(seed) + "." + std::to_string(k)).c_str());
                break;
        }
    }
}

inline const FieldPlace* PlaceOf(const std::vector<FieldPlace>& places, UInt16 id)
{
    for (const FieldPlace& place : places)
        if (place.id == id) return &place;
    return nullptr;
}

template <class Record>
std::string Describe(const Record& record, const FieldPlace& place)
{
    switch (place.store) {
        case SettingsStore::I16:
            return std::to_string(At<Int16>(&record, place));
        case SettingsStore::I32:
            return std::to_string(At<Int32>(&record, place));
        case SettingsStore::F64:
            return std::to_string(At<double>(&record, place));
        case SettingsStore::Text: {
            const TQ_String& text = At<TQ_String>(&record, place);
            std::string out = "\"";
            for (char16_t unit : Units(text)) out.push_back(char(unit));
            return out + "\"";
        }
    }
    return "";
}

inline size_t NumberSize(SettingsStore store)
{
    return store == SettingsStore::F64 ? 8 : store == SettingsStore::I32 ? 4 : 2;
}

template <class Record>
bool SameField(const Record& a, const Record& b, const FieldPlace& place)
{
    if (place.store == SettingsStore::Text)
        return Units(At<TQ_String>(&a, place)) == Units(At<TQ_String>(&b, place));
    return std::memcmp(&At<char>(&a, place), &At<char>(&b, place), NumberSize(place.store)) == 0;
}

// Every field that differs, as "id: actual, expected".
template <class Record>
std::string Differences(const Record& actual, const Record& expected,
                        const std::vector<FieldPlace>& places)
{
    std::string out;
    for (const FieldPlace& place : places)
        if (!SameField(actual, expected, place))
            out += " field " + std::to_string(place.id) + ": " + Describe(actual, place) +
                   " expected " + Describe(expected, place) + ";";
    return out;
}

enum class Direction { Both, WriteOnly, ReadOnly };

// A row whose parameter carries no record field; its values are checked by
// the case itself.
constexpr UInt16 kNoField = 0xFFFF;

struct Row {
    const char* param;
    UInt16 id;
    Direction direction = Direction::Both;
};

template <class View, class Record>
struct KindCase {
    const char* part = nullptr;
    std::function<bool(View&, Record&, UInt16)> transfer = {};
    std::vector<Row> rows = {};
    // Parameters a read needs but does not store.
    std::vector<const char*> alsoRead = {};
    std::vector<FieldPlace> extraFields = {};
    // Makes the written record meet the kind's rules.
    std::function<void(Record&)> prepare = {};
    // Checks of the written parameters beyond the rows.
    std::function<void(API_AddParType**, const Record&)> checkWritten = {};
    // What a read does beyond taking the rows' fields.
    std::function<void(Record&, const Record&)> expectRead = {};
};

template <class View, class Record>
void RunRoundTrip(const KindCase<View, Record>& c)
{
    SCOPED_TRACE(c.part);
    const std::vector<sim::PartParam> defaults = PartDefaults(c.part);
    ASSERT_FALSE(defaults.empty());
    const std::vector<FieldPlace> places = FieldPlaces<Record>(c.extraFields);

    Record written;
    Scramble(written, places, 1);
    if (c.prepare) c.prepare(written);
    const Record writtenBefore = written;

    API_AddParType** handle = BuildParams(defaults);
    View view;
    view.Bind(handle);
    EXPECT_TRUE(c.transfer(view, written, 1)) << "write, status " << view.paramList.status;
    EXPECT_EQ(Differences(written, writtenBefore, places), "") << "writing changed the record";

    for (const Row& row : c.rows) {
        if (row.direction == Direction::ReadOnly || row.id == kNoField) continue;
        const FieldPlace* place = PlaceOf(places, row.id);
        if (place == nullptr) {
            ADD_FAILURE() << "no field " << row.id;
            continue;
        }
        if (place->store == SettingsStore::Text) {
            EXPECT_EQ(TextParam(handle, row.param), Units(At<TQ_String>(&written, *place)))
                << row.param;
        } else {
            const double value = place->store == SettingsStore::F64 ? At<double>(&written, *place)
                                 : place->store == SettingsStore::I32
                                     ? double(At<Int32>(&written, *place))
                                     : double(At<Int16>(&written, *place));
            EXPECT_EQ(NumberParam(handle, row.param), value) << row.param;
        }
    }
    if (c.checkWritten) c.checkWritten(handle, written);

    Record read;
    Scramble(read, places, 2);
    Record expected = read;
    for (const Row& row : c.rows) {
        if (row.direction == Direction::WriteOnly || row.id == kNoField) continue;
        const FieldPlace* place = PlaceOf(places, row.id);
        if (place == nullptr) continue;
        if (place->store == SettingsStore::Text)
            At<TQ_String>(&expected, *place) = At<TQ_String>(&written, *place);
        else
            std::memcpy(&At<char>(&expected, *place), &At<char>(&written, *place),
                        NumberSize(place->store));
    }
    if (c.expectRead) c.expectRead(expected, written);
    View readView;
    readView.Bind(handle);
    EXPECT_TRUE(c.transfer(readView, read, 0)) << "read, status " << readView.paramList.status;
    EXPECT_EQ(Differences(read, expected, places), "") << "read back";
    FreeParamRecords(handle);

    // One parameter missing at a time.
    std::vector<std::pair<std::string, Direction>> names;
    for (const Row& row : c.rows) names.push_back({row.param, row.direction});
    for (const char* name : c.alsoRead) names.push_back({name, Direction::ReadOnly});
    std::set<std::string> needed;
    for (const auto& [name, direction] : names)
        if (direction != Direction::WriteOnly) needed.insert(name);
    std::set<std::string> done;
    for (const auto& [name, direction] : names) {
        if (!done.insert(name).second) continue;
        bool inPart = false;
        for (const sim::PartParam& param : defaults) inPart = inPart || param.name == name;
        EXPECT_TRUE(inPart) << c.part << " has no " << name;
        API_AddParType** lacking = BuildParams(defaults, name);
        Record untouched;
        Scramble(untouched, places, 3);
        const Record before = untouched;
        View lackingView;
        lackingView.Bind(lacking);
        const bool readOk = c.transfer(lackingView, untouched, 0);
        if (needed.count(name) != 0) {
            EXPECT_FALSE(readOk) << "read without " << name;
            EXPECT_EQ(Differences(untouched, before, places), "") << "read without " << name;
        } else {
            EXPECT_TRUE(readOk) << "read without " << name << " (only written)";
        }
        if (direction != Direction::ReadOnly) {
            lackingView.Bind(lacking);
            EXPECT_FALSE(c.transfer(lackingView, untouched, 1)) << "write without " << name;
        }
        FreeParamRecords(lacking);
    }
}

// Type-erased, for a table of kinds of different record types.
template <class View, class Record>
std::function<void()> Case(KindCase<View, Record> c)
{
    return [c] { RunRoundTrip(c); };
}

}  // namespace transfer_test
