#include "common/FixedToChars.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace LV_TEST_UNIT {

namespace {

// The oracle is the library's own exact conversion.
std::string Expected(double value, int decimals)
{
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return end.ec == std::errc() ? std::string(text, end.ptr) : "<too long>";
}

std::string Written(double value, int decimals)
{
    char text[400];
    const auto end = FixedToChars(text, text + sizeof text, value, decimals);
    return end.ec == std::errc() ? std::string(text, end.ptr) : "<too long>";
}

// Every mismatch over the values at each count of decimals, up to a few
// shown with the value's bits.
void ExpectAgrees(const std::vector<double>& values, int fromDecimals, int toDecimals)
{
    int shown = 0;
    for (int decimals = fromDecimals; decimals <= toDecimals; ++decimals)
        for (const double v : values) {
            const std::string expected = Expected(v, decimals), written = Written(v, decimals);
            if (expected == written) continue;
            ADD_FAILURE() << std::hexfloat << v << " (" << std::bit_cast<uint64_t>(v) << ") with "
                          << decimals << " decimals: \"" << written << "\", not \"" << expected
                          << "\"";
            if (++shown == 10) return;
        }
}

}  // namespace

// Ties and near-ties are where a scaled product can round the wrong way;
// the signs, zeros, huge and tiny values and non-finite ones are the edges.
TEST(FixedToCharsTest, AgreesWithToCharsOnEdgesAndTies)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,
                                  -0.0,
                                  598975.495,
                                  6642688.722,
                                  600066.792,
                                  0.125,
                                  2.5,
                                  0.5,
                                  1.5,
                                  -0.5,
                                  -0.0001,
                                  0.0005,
                                  0.00049999999999999999,
                                  0.9999999999,
                                  9.9999999995,
                                  0x1p51,
                                  0x1p52 - 0.5,
                                  0x1p52,
                                  0x1p53,
                                  0x1p53 + 2,
                                  1e15,
                                  1e15 + 0.5,
                                  4503599627370495.5,
                                  1e22,
                                  1e23,
                                  1e300,
                                  -1e300,
                                  1e-300,
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  inf,
                                  -inf,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // Halves of the last decimal kept, exact or as near as a double comes,
    // and their neighbours a few places away either side.
    std::mt19937_64 random(84);
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        for (int i = 0; i < 300; ++i) {
            const double magnitude = std::pow(10.0, double(random() % 9));
            const double k = std::floor(std::ldexp(double(random() >> 11), -53) * magnitude);
            double tie = (k + 0.5) / scale;
            if (i % 2 == 1) tie = -tie;
            values.push_back(tie);
            double up = tie, down = tie;
            for (int step = 0; step < 3; ++step) {
                up = std::nextafter(up, inf), down = std::nextafter(down, -inf);
                values.push_back(up), values.push_back(down);
            }
        }
    }
    ExpectAgrees(values, -1, 30);
}

// Survey coordinates and heights, values of every magnitude and any bits at
// all, at every count of decimals the writers use and beyond.
TEST(FixedToCharsTest, AgreesWithToCharsOnSeededValues)
{
    std::mt19937_64 random(1984);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        // Kept to the millimetre as a survey file is, then read back.
        values.push_back(std::round((598000 + 3000 * unit(random)) * 1000) / 1000);
        values.push_back(std::round((6642000 + 3000 * unit(random)) * 100) / 100);
        values.push_back((unit(random) - 0.5) * 400);
        const double magnitude = std::pow(10.0, std::floor(unit(random) * 60) - 30);
        values.push_back((unit(random) < 0.5 ? -1 : 1) * unit(random) * magnitude);
        values.push_back(std::bit_cast<double>(uint64_t(random())));
    }
    ExpectAgrees(values, 0, 24);
}

// A buffer too short fails as to_chars does, and one just long enough holds
// the whole text.
TEST(FixedToCharsTest, FailsOnTheBuffersToCharsFailsOn)
{
    for (const double v : {-0.0, 598975.495, -12.25, 1e-7, 0x1p52, 1e300})
        for (int decimals : {0, 2, 3, 9}) {
            const std::string expected = Expected(v, decimals);
            for (size_t room = 0; room <= expected.size(); ++room) {
                char text[400], other[400];
                const auto written = FixedToChars(text, text + room, v, decimals);
                const auto oracle =
                    std::to_chars(other, other + room, v, std::chars_format::fixed, decimals);
                ASSERT_EQ(written.ec, oracle.ec) << v << " " << decimals << " " << room;
                if (written.ec == std::errc())
                    EXPECT_EQ(std::string(text, written.ptr), expected);
                else
                    EXPECT_EQ(written.ptr, text + room);
            }
        }
}

}  // namespace LV_TEST_UNIT
