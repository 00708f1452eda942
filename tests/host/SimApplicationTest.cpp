/*
 * Registers the same menu and handlers twice with the simulated host application and checks that
 * repeats replace the earlier entries instead of adding to them. The order of first installation
 * is kept.
 */
#include "SimApplication.h"

#include <gtest/gtest.h>

#include "SimMenus.h"
#include "HostFixture.h"
#include "HostResources.h"

namespace LV_TEST_UNIT {

namespace {

using SimApplicationTest = HostTest;

// Does the same as SecondHandler; the test tells the two apart by their addresses.
GSErrCode FirstHandler(const API_MenuParams*)
{
    return NoError;
}

GSErrCode SecondHandler(const API_MenuParams*)
{
    return NoError;
}

TEST_F(SimApplicationTest, AMenuRegisteredAgainIsKeptOnce)
{
    sim::Application& app = host.App();
    const GSResModule module = HostGetOwnResModule();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(app.RegisterMenu(module, 32501, 0, 0, 0), NoError);
        // The second round puts SecondHandler in the place of FirstHandler, so 32501 stays ahead
        // of 32511.
        ASSERT_EQ(app.InstallMenuHandler(32501, round == 0 ? FirstHandler : SecondHandler),
                  NoError);
        ASSERT_EQ(app.InstallMenuHandler(32511, FirstHandler), NoError);
    }
    ASSERT_EQ(app.Menus().size(), 1u);
    EXPECT_EQ(app.Menus()[0].list, 32501);
    ASSERT_EQ(app.MenuHandlers().size(), 2u);
    EXPECT_EQ(app.MenuHandlers()[0].first, 32501);
    EXPECT_EQ(app.MenuHandlers()[0].second, SecondHandler);  // the last one installed
    EXPECT_EQ(app.MenuHandlers()[1].first, 32511);
}

}  // namespace

}  // namespace LV_TEST_UNIT
