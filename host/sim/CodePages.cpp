// Placeholder until the code-page services land.
#include "HostSim.h"

namespace sim {

int SimMultiByteToWide(UInt32, const char*, int, GSUniChar*, int)
{
    return 0;
}

int SimWideToMultiByte(UInt32, const GSUniChar*, int, char*, int)
{
    return 0;
}

GSUniChar SimLowerChar(GSUniChar unit)
{
    return unit;
}

}  // namespace sim
