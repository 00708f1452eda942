/*
 * Checks the simulated menus: an item's text can be set only in a list the add-on has registered
 * or handles, and choosing an item runs the handler installed for its list. The tests act through
 * the global host functions and read the outcome from host.Menus(). RecordEvent copies each event
 * into gEvents, which outlives a test, so SetUp empties it first.
 */
#include "SimMenus.h"

#include <vector>

#include "APIErrors.h"
#include "APIInterface.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);

std::vector<API_MenuParams> gEvents;

GSErrCode RecordEvent(const API_MenuParams* params)
{
    gEvents.push_back(*params);
    // An error of its own, so that a test can see Choose pass on the handler's result.
    return kRefused;
}

class SimMenusTest : public HostTest {
protected:
    void SetUp() override { gEvents.clear(); }

    GSErrCode SetText(Int16 list, Int32 item, const char* text)
    {
        API_MenuItemRef ref{list, item};
        const GS::UniString uni(text);
        return HostInterface(APIIo_SetMenuItemTextID, &ref, const_cast<GS::UniString*>(&uni));
    }
};

TEST_F(SimMenusTest, ItemTextsGoToTheAddonsMenusOnly)
{
    EXPECT_EQ(SetText(32501, 1, "Hide"), APIERR_BADPARS);
    ASSERT_EQ(HostRegisterMenu(32501, 0, 0, 0), NoError);
    EXPECT_EQ(SetText(32501, 1, "Hide"), NoError);
    EXPECT_EQ(host.Menus().ItemText(32501, 1), "Hide");
    // The English menu has three items.
    EXPECT_EQ(SetText(32501, 0, "x"), APIERR_BADPARS);
    // Items count from 1, so 0 and 4 lie just outside.
    EXPECT_EQ(SetText(32501, 4, "x"), APIERR_BADPARS);
    EXPECT_EQ(HostInterface(APIIo_SetMenuItemTextID, nullptr, nullptr), APIERR_BADPARS);
    // Another language's list counts once the add-on handles it.
    EXPECT_EQ(SetText(32503, 3, "Info"), APIERR_BADPARS);
    ASSERT_EQ(HostInstallMenuHandler(32503, RecordEvent), NoError);
    EXPECT_EQ(SetText(32503, 3, "Info"), NoError);
    EXPECT_EQ(host.Menus().ItemText(32503, 3), "Info");
    // An item whose text was never set reads as empty.
    EXPECT_EQ(host.Menus().ItemText(32503, 2), "");

    host.Failures().FailNthCall("HostInterface SMIT", 1, kRefused);
    EXPECT_EQ(SetText(32501, 1, "Show"), kRefused);
    // The refused call left the old text.
    EXPECT_EQ(host.Menus().ItemText(32501, 1), "Hide");
}

TEST_F(SimMenusTest, ChoosingAnItemCallsTheListsHandler)
{
    ASSERT_EQ(HostInstallMenuHandler(32502, RecordEvent), NoError);
    EXPECT_EQ(host.Menus().Choose(32502, 2), kRefused);
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].menuList, 32502);
    EXPECT_EQ(gEvents[0].itemIndex, 2);
    // List 32501 has no handler here, so nothing is recorded.
    EXPECT_EQ(host.Menus().Choose(32501, 2), APIERR_BADPARS);
    EXPECT_EQ(gEvents.size(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
