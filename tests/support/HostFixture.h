// A test fixture that stands up the simulated host and hands its service
// table to the add-on, as the host does when it loads the module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "APIElements.h"
#include "HostSim.h"

class HostTest : public ::testing::Test {
protected:
    HostTest();
    ~HostTest() override;

    // Fails the test when handles or blocks are still alive, or when the
    // add-on released something twice. The module's globals, built at the
    // handover, are left out while they live.
    void ExpectNoLeaks();

    sim::HostSim host;
};

// The large texts of the alerts shown so far, which are then forgotten.
std::vector<std::string> TakeAlertTexts(sim::HostSim& host);

// How many journal lines so far begin with head.
size_t CountLogLines(sim::HostSim& host, const std::string& head);

// The picks that select each element whole, as a click on it does.
std::vector<API_Neig> ElementPicks(const std::vector<API_Guid>& guids);
