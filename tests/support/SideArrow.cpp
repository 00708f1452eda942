/*
 * Works out the four lines of the side arrow for a case and compares them with the drawn ones, in
 * the same order.
 */
#include "SideArrow.h"

#include <gtest/gtest.h>

const ArrowCase kArrowCases[4] = {{"north", 110, 1, true},
                                  {"south", 90, -1, true},
                                  {"on the line counts as south", 100, -1, true},
                                  {"no zoom: collapsed on the first point", 110, 1, false}};

std::vector<API_RubberLine> ExpectedArrow(const ArrowCase& c, double size)
{
    const double s = c.zoomKnown ? size : 0.0;
    // North at size 10: base at 111, tip at 115, head from x = 18 to 22; south mirrors this to 89
    // and 85. Without a zoom s is 0, so all four lines remain but shrink to (20, 100).
    const double base = 100.0 + c.sign * 1.1 * s, tip = 100.0 + c.sign * 1.5 * s;
    return {{{20, 100, 0}, {20, base, 0}, 2},
            {{20 - 0.2 * s, base, 0}, {20 + 0.2 * s, base, 0}, 1},
            {{20 - 0.2 * s, base, 0}, {20, tip, 0}, 1},
            {{20 + 0.2 * s, base, 0}, {20, tip, 0}, 1}};
}

void ExpectArrow(const std::vector<API_RubberLine>& drawn, const ArrowCase& c, double size)
{
    const std::vector<API_RubberLine> want = ExpectedArrow(c, size);
    // Fatal, so the loop never indexes past a shorter list.
    ASSERT_EQ(drawn.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(drawn[i].start.x, want[i].start.x, 1e-9);
        EXPECT_NEAR(drawn[i].start.y, want[i].start.y, 1e-9);
        EXPECT_NEAR(drawn[i].end.x, want[i].end.x, 1e-9);
        EXPECT_NEAR(drawn[i].end.y, want[i].end.y, 1e-9);
        EXPECT_EQ(drawn[i].lineKind, want[i].lineKind);
    }
}
