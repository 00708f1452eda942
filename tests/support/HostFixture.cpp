#include "HostFixture.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

HostTest::HostTest()
{
    SetImportedFuncAddrs(&host.Table());
}

HostTest::~HostTest()
{
    SetImportedFuncAddrs(nullptr);
}

void HostTest::ExpectNoLeaks()
{
    EXPECT_EQ(host.Mem().LiveHandles(), 0u);
    EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}
