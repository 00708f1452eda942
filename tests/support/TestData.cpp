/*
 * Both answers depend on macros set by the build: the data folder and the time factor.
 */
#include "TestData.h"

#include <fstream>
#include <iterator>

std::string ReadData(const std::string& name)
{
    std::ifstream file(std::string(LV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

int TimeFactor()
{
    return LV_TEST_TIME_FACTOR;
}
