/*
 * Tests the table that leads from a settings group to its part and transfer. One test looks up
 * group numbers inside and outside the valid range. The other sends a set of defaults through the
 * rows that have a part: written to one list, read into a new AppData, and written again to a
 * second list.
 */
#include "params/SettingsKinds.h"

#include "TransferTestSupport.h"

namespace LV_TEST_UNIT {

namespace {

using namespace transfer_test;

class SettingsKindsTest : public TransferTest {};

TEST_F(SettingsKindsTest, EachGroupReachesOneRowAndTheMarkersShareTheirs)
{
    // The range runs past both ends, so -1 and 25 to 40 are seen to give nullptr, as 17 and 19 do
    // inside it.
    for (Int32 group = -1; group <= 40; ++group) {
        const SettingsKindRow* kind = FindSettingsKind(group);
        const bool none = group < 0 || group == 17 || group == 19 || group > 24;
        EXPECT_EQ(kind == nullptr, none) << group;
        if (kind != nullptr) {
            EXPECT_TRUE(kind->group == group || kind->alsoGroup == group) << group;
        }
    }
    EXPECT_EQ(FindSettingsKind(SettingsGroup::LevelMarker),
              FindSettingsKind(SettingsGroup::PointMarker));
}

// A row's part, view and transfer must belong together: the defaults
// written into the part's own parameters read back, and writing what was
// read gives the same parameters.
TEST_F(SettingsKindsTest, EveryPartRowMovesItsRecordThroughItsOwnPart)
{
    AppData defaults;
    defaults.SetDefaults(TQ_String(kDefaultFont));
    for (const SettingsKindRow& kind : SettingsKinds()) {
        // A row without a part has no parameters to compare.
        if (kind.libPart == nullptr) continue;
        SCOPED_TRACE(kind.libPart);
        const std::vector<sim::PartParam> part = PartDefaults(kind.libPart);
        API_AddParType** written = BuildParams(part);
        API_AddParType** again = BuildParams(part);
        AppData read;
        EXPECT_TRUE(kind.partTransfer(written, defaults, 1));
        EXPECT_TRUE(kind.partTransfer(written, read, 0));
        EXPECT_TRUE(kind.partTransfer(again, read, 1));
        for (const sim::PartParam& param : part) {
            // Array parameters are passed over; the accessors below each fetch a single text or
            // number.
            if (param.rows != 0 || param.columns != 0) continue;
            if (param.type == APIParT_CString)
                EXPECT_EQ(TextParam(again, param.name.c_str()),
                          TextParam(written, param.name.c_str()))
                    << param.name;
            else
                EXPECT_EQ(NumberParam(again, param.name.c_str()),
                          NumberParam(written, param.name.c_str()))
                    << param.name;
        }
        FreeParamRecords(written);
        FreeParamRecords(again);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
