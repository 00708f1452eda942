/*
 * Turns the parameters of a library part into a list like the host's, and runs one kind's settings
 * record through it. The part file is parsed into plain parameters, these become a list that a
 * view is bound to, and the transfer under test moves values between list and record. Records are
 * handled as untyped memory: a list of field places, each with a storage type and a byte offset,
 * drives the filling, comparing and describing of fields. One runner can thus serve every kind, as
 * long as each place matches the real layout of its record.
 */
#include "TransferTestSupport.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "LibPartFiles.h"

namespace transfer_test {

// Because this returns a value it cannot use a fatal assertion. A parse error is recorded as a
// failure and whatever was parsed is returned, so callers that need parameters must check for an
// empty result.
std::vector<sim::PartParam> PartDefaults(const std::string& part)
{
    const std::string path =
        std::string(LV_TEST_DATA_DIR) + "/../../resources/VRN_Library/" + part + ".gsm";
    // Binary mode hands the bytes to the parser without any line-end translation.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    sim::LibPartFile parsed;
    std::string error;
    if (!sim::ParseLibPartFile(text.str(), &parsed, &error)) ADD_FAILURE() << path << ": " << error;
    return parsed.params;
}

API_AddParType** BuildParams(const std::vector<sim::PartParam>& params, const std::string& without)
{
    ParamRecords records;
    for (const sim::PartParam& p : params) {
        // The default for without is an empty string, which leaves out no parameter that has a
        // name.
        if (p.name == without) continue;
        // Both dimensions must be non-zero for an array; otherwise the single text or number is
        // used. Numeric parameters pass their type on, so that the record built has the same kind
        // as in the part.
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
    // The caller owns the list and releases it with FreeParamRecords.
    return records.Build();
}

// The comparison is exact, including case, and the first match wins. The result is -1 when the
// name is absent, so check it before using it as an index.
Int32 FindParam(API_AddParType** handle, const char* name)
{
    for (Int32 i = 0; i < ParamRecordCount(handle); ++i)
        if (std::strcmp(ParamRecord(handle, i).name, name) == 0) return i;
    return -1;
}

// A missing name fails the test and yields NaN, which equals nothing, so a comparison by the
// caller fails as well instead of passing by chance.
double NumberParam(API_AddParType** handle, const char* name)
{
    const Int32 index = FindParam(handle, name);
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? ParamRecord(handle, index).value.real : std::nan("");
}

std::u16string TextParam(API_AddParType** handle, const char* name)
{
    const Int32 index = FindParam(handle, name);
    EXPECT_GE(index, 0) << name;
    return index >= 0 ? ParamText(handle, index) : u"?";
}

std::u16string Units(const TQ_String& text)
{
    return text.IsNull()
               ? u"(null)"
               : std::u16string(reinterpret_cast<const char16_t*>(text.Units()), text.Length());
}

std::vector<FieldPlace> FieldPlaces(const SettingsFieldTable& fields,
                                    const std::vector<FieldPlace>& extra)
{
    std::vector<FieldPlace> places;
    // Several ids may share one offset, and only the first is kept. If ids 3 and 7 both lay at
    // offset 16, the place would be listed as 3 and a row naming 7 would find no field. Listing it
    // twice would let the second fill overwrite the first. Extra fields come last, so the record's
    // own table takes precedence.
    std::set<UInt16> offsets;
    for (UInt16 i = 0; i < fields.count; ++i) {
        const SettingsField& f = fields.fields[i];
        if (offsets.insert(f.offset).second) places.push_back({f.id, f.store, f.offset});
    }
    for (const FieldPlace& place : extra)
        if (offsets.insert(place.offset).second) places.push_back(place);
    return places;
}

namespace {

// The caller must choose T to agree with the place's store, since nothing here checks it. The
// offset counts bytes, hence the step through a char pointer.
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
void Scramble(void* record, const std::vector<FieldPlace>& places, int seed)
{
    // The value depends on the seed and the position in the list. At position 5, seed 1 gives 105,
    // 1005, 10.625 or "text 1.5" according to the store, and seed 2 gives 205, 2005, 20.625 or
    // "text 2.5".
    for (size_t k = 0; k < places.size(); ++k) {
        const FieldPlace& place = places[k];
        switch (place.store) {
            case SettingsStore::I16:
                At<Int16>(record, place) = Int16(seed * 100 + int(k));
                break;
            case SettingsStore::I32:
                At<Int32>(record, place) = seed * 1000 + int(k);
                break;
            case SettingsStore::F64:
                // Steps of an eighth are exact in binary, so the values can be compared without a
                // tolerance.
                At<double>(record, place) = seed * 10.0 + double(k) * 0.125;
                break;
            case SettingsStore::Text:
                At<TQ_String>(record, place)
                    .AssignAnsi(("text " + std::to_string(seed) + "." + std::to_string(k)).c_str());
                break;
        }
    }
}

// The pointer leads into the list passed in and is valid only while that list is unchanged; null
// means no place has this id.
const FieldPlace* PlaceOf(const std::vector<FieldPlace>& places, UInt16 id)
{
    for (const FieldPlace& place : places)
        if (place.id == id) return &place;
    return nullptr;
}

std::string Describe(const void* record, const FieldPlace& place)
{
    switch (place.store) {
        case SettingsStore::I16:
            return std::to_string(At<Int16>(record, place));
        case SettingsStore::I32:
            return std::to_string(At<Int32>(record, place));
        case SettingsStore::F64:
            return std::to_string(At<double>(record, place));
        case SettingsStore::Text: {
            const TQ_String& text = At<TQ_String>(record, place);
            std::string out = "\"";
            // Each unit is narrowed to a char, which is enough for a failure message but not for
            // comparing texts.
            for (char16_t unit : Units(text)) out.push_back(char(unit));
            return out + "\"";
        }
    }
    return "";
}

// Meant for numeric stores only. Text would also give 2, so callers deal with text before asking
// for a size.
size_t NumberSize(SettingsStore store)
{
    return store == SettingsStore::F64 ? 8 : store == SettingsStore::I32 ? 4 : 2;
}

// Texts are compared by content. Numbers are compared by their bytes, so 0.0 and -0.0 count as
// different and a NaN equals an identical NaN.
bool SameField(const void* a, const void* b, const FieldPlace& place)
{
    if (place.store == SettingsStore::Text)
        return Units(At<TQ_String>(a, place)) == Units(At<TQ_String>(b, place));
    return std::memcmp(&At<char>(a, place), &At<char>(b, place), NumberSize(place.store)) == 0;
}

}  // namespace

// An empty result means that all listed places agree, which is why callers compare it with "".
std::string FieldDifferences(const void* actual, const void* expected,
                             const std::vector<FieldPlace>& places)
{
    std::string out;
    for (const FieldPlace& place : places)
        if (!SameField(actual, expected, place))
            out += " field " + std::to_string(place.id) + ": " + Describe(actual, place) +
                   " expected " + Describe(expected, place) + ";";
    return out;
}

void RunRoundTrip(const RoundTripCase& c)
{
    SCOPED_TRACE(c.part);
    const std::vector<sim::PartParam> defaults = PartDefaults(c.part);
    ASSERT_FALSE(defaults.empty());
    const std::vector<FieldPlace> places = FieldPlaces(*c.fields, c.extraFields);
    // A record of the case's kind, copied from another when given.
    auto record = [&c](const void* from = nullptr) {
        RoundTripCase::RecordPtr made = c.newRecord();
        // Uses the record type's own assignment, so text fields are copied as objects and not as
        // raw bytes.
        if (from != nullptr) c.assign(made.get(), from);
        return made;
    };

    const RoundTripCase::RecordPtr written = record();
    Scramble(written.get(), places, 1);
    // Has to happen before the copy is taken, or the adjustments would look like changes made by
    // the write.
    if (c.prepare) c.prepare(written.get());
    const RoundTripCase::RecordPtr writtenBefore = record(written.get());

    API_AddParType** handle = BuildParams(defaults);
    const RoundTripCase::ViewPtr view = c.newView();
    view->Bind(handle);
    // Mode 1 writes the record into the parameters and mode 0 reads it back.
    EXPECT_TRUE(c.transfer(*view, written.get(), 1)) << "write, status " << view->paramList.status;
    EXPECT_EQ(FieldDifferences(written.get(), writtenBefore.get(), places), "")
        << "writing changed the record";

    for (const Row& row : c.rows) {
        if (row.direction == Direction::ReadOnly || row.id == kNoField) continue;
        const FieldPlace* place = PlaceOf(places, row.id);
        if (place == nullptr) {
            ADD_FAILURE() << "no field " << row.id;
            continue;
        }
        if (place->store == SettingsStore::Text) {
            EXPECT_EQ(TextParam(handle, row.param), Units(At<TQ_String>(written.get(), *place)))
                << row.param;
        } else {
            const void* w = written.get();
            // Parameters hold their numbers as doubles, so the integer fields are widened before
            // the comparison.
            const double value = place->store == SettingsStore::F64 ? At<double>(w, *place)
                                 : place->store == SettingsStore::I32
                                     ? double(At<Int32>(w, *place))
                                     : double(At<Int16>(w, *place));
            EXPECT_EQ(NumberParam(handle, row.param), value) << row.param;
        }
    }
    if (c.checkWritten) c.checkWritten(handle, written.get());

    const RoundTripCase::RecordPtr read = record();
    // Seed 2 differs from the written values in each field, so a field that the read misses keeps
    // a value that gives it away. The expected record starts from the same values and takes over
    // only the fields that the rows read.
    Scramble(read.get(), places, 2);
    const RoundTripCase::RecordPtr expected = record(read.get());
    for (const Row& row : c.rows) {
        if (row.direction == Direction::WriteOnly || row.id == kNoField) continue;
        const FieldPlace* place = PlaceOf(places, row.id);
        if (place == nullptr) continue;
        if (place->store == SettingsStore::Text)
            At<TQ_String>(expected.get(), *place) = At<TQ_String>(written.get(), *place);
        else
            std::memcpy(&At<char>(expected.get(), *place), &At<char>(written.get(), *place),
                        NumberSize(place->store));
    }
    // Runs after the rows, so a case can add to or override what they carried over.
    if (c.expectRead) c.expectRead(expected.get(), written.get());
    const RoundTripCase::ViewPtr readView = c.newView();
    readView->Bind(handle);
    EXPECT_TRUE(c.transfer(*readView, read.get(), 0))
        << "read, status " << readView->paramList.status;
    EXPECT_EQ(FieldDifferences(read.get(), expected.get(), places), "") << "read back";
    FreeParamRecords(handle);

    // One parameter missing at a time.
    std::vector<std::pair<std::string, Direction>> names;
    for (const Row& row : c.rows) names.push_back({row.param, row.direction});
    for (const char* name : c.alsoRead) names.push_back({name, Direction::ReadOnly});
    // A name may occur in several rows, and one row that reads it is enough to make it needed.
    std::set<std::string> needed;
    for (const auto& [name, direction] : names)
        if (direction != Direction::WriteOnly) needed.insert(name);
    std::set<std::string> done;
    for (const auto& [name, direction] : names) {
        // Each name is tried once, and the direction of its first entry decides whether the write
        // is tried too.
        if (!done.insert(name).second) continue;
        bool inPart = false;
        for (const sim::PartParam& param : defaults) inPart = inPart || param.name == name;
        // Leaving out a name the part never had would change nothing, so the checks below would
        // say nothing about it.
        EXPECT_TRUE(inPart) << c.part << " has no " << name;
        API_AddParType** lacking = BuildParams(defaults, name);
        const RoundTripCase::RecordPtr untouched = record();
        Scramble(untouched.get(), places, 3);
        const RoundTripCase::RecordPtr before = record(untouched.get());
        const RoundTripCase::ViewPtr lackingView = c.newView();
        lackingView->Bind(lacking);
        const bool readOk = c.transfer(*lackingView, untouched.get(), 0);
        if (needed.count(name) != 0) {
            EXPECT_FALSE(readOk) << "read without " << name;
            // A failed read must not leave the record half filled, even when the missing parameter
            // comes late in the list.
            EXPECT_EQ(FieldDifferences(untouched.get(), before.get(), places), "")
                << "read without " << name;
        } else {
            EXPECT_TRUE(readOk) << "read without " << name << " (only written)";
        }
        if (direction != Direction::ReadOnly) {
            // Bound again so that the write starts from a new binding and not from the state the
            // read left behind.
            lackingView->Bind(lacking);
            EXPECT_FALSE(c.transfer(*lackingView, untouched.get(), 1)) << "write without " << name;
        }
        FreeParamRecords(lacking);
    }
}

}  // namespace transfer_test
