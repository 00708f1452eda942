/*
 * Ties the simulated host to the add-on for the life of one test and turns the faults the
 * simulation recorded into test failures. The constructor hands over the service table; the
 * destructor reports the faults and then takes the table back. The other functions read the host's
 * memory counts, journal and alerts, or build picks.
 */
#include "HostFixture.h"
#include "SimFileDialog.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimPrimitives.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

HostTest::HostTest()
{
    // Tests read what the add-on asked of the host.
    host.Log().Keep(true);
    // The module's globals are built at this handover, so it has to come before their memory is
    // set aside.
    SetImportedFuncAddrs(&host.Table());
    // What the module's globals hold is not the test's to release.
    host.Mem().SetAsideModuleState();
}

HostTest::~HostTest()
{
    // The simulated user met nothing the test did not script, and did all it scripted.
    for (const std::string& fault : host.UI().Faults())
        ADD_FAILURE() << "user interface: " << fault;
    for (const std::string& fault : host.Input().Faults()) ADD_FAILURE() << "plan input: " << fault;
    for (const std::string& fault : host.FileDialog().Faults())
        ADD_FAILURE() << "file dialog: " << fault;
    for (const std::string& fault : host.SettingsDialogs().Faults())
        ADD_FAILURE() << "settings dialog: " << fault;
    for (const std::string& fault : host.Prims().Faults()) ADD_FAILURE() << "2D symbol: " << fault;
    // The host member is destroyed after this body, so the table is withdrawn while it still
    // exists.
    SetImportedFuncAddrs(nullptr);
}

void HostTest::ExpectNoLeaks()
{
    EXPECT_EQ(host.Mem().LiveHandles(), 0u);
    EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

size_t CountLogLines(sim::HostSim& host, const std::string& head)
{
    size_t count = 0;
    // Searching backwards from position 0 can match only at the line's start.
    for (const std::string& line : host.Log().Lines()) count += line.rfind(head, 0) == 0 ? 1 : 0;
    return count;
}

std::vector<std::string> TakeAlertTexts(sim::HostSim& host)
{
    std::vector<std::string> texts;
    for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
    host.UI().ClearAlerts();
    return texts;
}

std::vector<API_Neig> ElementPicks(const std::vector<API_Guid>& guids)
{
    std::vector<API_Neig> picks;
    for (const API_Guid& guid : guids) {
        API_Neig pick{};
        pick.guid = guid;
        pick.kind = 50;
        picks.push_back(pick);
    }
    return picks;
}
