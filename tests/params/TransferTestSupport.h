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

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "APIElements.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimParams.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"
#include "params/FontList.h"
#include "params/ProjectOffset.h"
#include "params/SettingsRecords.h"
#include "shell/Globals.h"

namespace transfer_test {

// The fonts of the test host; the text tool's default font is the last.
constexpr const char* kListedFont = "Courier New";
constexpr const char* kDefaultFont = "Verdana";

std::vector<sim::PartParam> PartDefaults(const std::string& part);

// The parameters as the host hands them out, leaving out the one named
// without.
API_AddParType** BuildParams(const std::vector<sim::PartParam>& params,
                             const std::string& without = "");

Int32 FindParam(API_AddParType** handle, const char* name);
double NumberParam(API_AddParType** handle, const char* name);
std::u16string TextParam(API_AddParType** handle, const char* name);
std::u16string Units(const TQ_String& text);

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

std::vector<FieldPlace> FieldPlaces(const SettingsFieldTable& fields,
                                    const std::vector<FieldPlace>& extra);

template <class Record>
std::vector<FieldPlace> FieldPlaces(const std::vector<FieldPlace>& extra)
{
    return FieldPlaces(Record::kFields, extra);
}

// Every field that differs, as "id: actual, expected".
std::string FieldDifferences(const void* actual, const void* expected,
                             const std::vector<FieldPlace>& places);

template <class Record>
std::string Differences(const Record& actual, const Record& expected,
                        const std::vector<FieldPlace>& places)
{
    return FieldDifferences(&actual, &expected, places);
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

// A kind case with its record and view types erased, so that the runner is
// compiled once for every kind.
struct RoundTripCase {
    using RecordPtr = std::unique_ptr<void, void (*)(void*)>;
    using ViewPtr = std::unique_ptr<BaseLP, void (*)(BaseLP*)>;

    const char* part = nullptr;
    const SettingsFieldTable* fields = nullptr;
    RecordPtr (*newRecord)() = nullptr;
    void (*assign)(void* to, const void* from) = nullptr;
    ViewPtr (*newView)() = nullptr;
    std::function<bool(BaseLP&, void*, UInt16)> transfer;
    std::vector<Row> rows;
    std::vector<const char*> alsoRead;
    std::vector<FieldPlace> extraFields;
    std::function<void(void*)> prepare;
    std::function<void(API_AddParType**, const void*)> checkWritten;
    std::function<void(void*, const void*)> expectRead;
};

// Fills every field with a distinct value, writes, checks each row's
// parameter, reads into a record of other values and expects exactly the
// rows' fields to change; then reads and writes with one parameter missing
// at a time.
void RunRoundTrip(const RoundTripCase& c);

// Type-erased, for a table of kinds of different record types.
template <class View, class Record>
std::function<void()> Case(KindCase<View, Record> c)
{
    RoundTripCase r;
    r.part = c.part;
    r.fields = &Record::kFields;
    r.newRecord = [] {
        return RoundTripCase::RecordPtr(new Record(),
                                        [](void* p) { delete static_cast<Record*>(p); });
    };
    r.assign = [](void* to, const void* from) {
        *static_cast<Record*>(to) = *static_cast<const Record*>(from);
    };
    // Views are never deleted through a base pointer: each is destroyed as
    // its own type.
    r.newView = [] {
        View* view = new (::operator new(sizeof(View))) View();
        return RoundTripCase::ViewPtr(view, [](BaseLP* p) {
            View* own = static_cast<View*>(p);
            own->View::~View();
            ::operator delete(own);
        });
    };
    r.transfer = [t = std::move(c.transfer)](BaseLP& view, void* record, UInt16 mode) {
        return t(static_cast<View&>(view), *static_cast<Record*>(record), mode);
    };
    r.rows = std::move(c.rows);
    r.alsoRead = std::move(c.alsoRead);
    r.extraFields = std::move(c.extraFields);
    if (c.prepare)
        r.prepare = [f = std::move(c.prepare)](void* record) { f(*static_cast<Record*>(record)); };
    if (c.checkWritten)
        r.checkWritten = [f = std::move(c.checkWritten)](API_AddParType** handle,
                                                         const void* record) {
            f(handle, *static_cast<const Record*>(record));
        };
    if (c.expectRead)
        r.expectRead = [f = std::move(c.expectRead)](void* expected, const void* written) {
            f(*static_cast<Record*>(expected), *static_cast<const Record*>(written));
        };
    return [r = std::move(r)] { RunRoundTrip(r); };
}

}  // namespace transfer_test
