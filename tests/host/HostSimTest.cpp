#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostSim.h"

namespace LV_TEST_UNIT {

// The journal keeps its lines in large pieces of storage; lines that do not
// fit the rest of a piece start the next, and none is split or lost.
TEST(JournalTest, LinesKeepTheirOrderAndTextAcrossItsStorage)
{
    sim::Journal journal;
    // Nothing is kept until asked for.
    journal.Add("unasked");
    EXPECT_TRUE(journal.Lines().empty());
    journal.Keep(true);
    std::vector<std::string> expected;
    const std::string huge(3u << 20, 'h');  // larger than a piece
    for (int i = 0; i < 40000; ++i) {
        const std::string line = "HostCreateElement 24 line " + std::to_string(i);
        if (i == 20000) {
            journal.Add(huge);
            expected.push_back(huge);
        }
        journal.Add(line.substr(0, 17), line.substr(17, 4), line.substr(21));
        expected.push_back(line);
    }
    journal.Add("");
    expected.push_back("");
    EXPECT_EQ(journal.Lines(), expected);
    EXPECT_TRUE(journal.Contains("HostCreateElement 24 line 39999"));
    EXPECT_TRUE(journal.Contains(huge));
    EXPECT_FALSE(journal.Contains("HostCreateElement 24 line 40000"));

    // Lines added after a read are there at the next read.
    journal.Add("later");
    EXPECT_EQ(journal.Lines().back(), "later");
    EXPECT_EQ(journal.Lines().size(), expected.size() + 1);

    journal.Clear();
    EXPECT_TRUE(journal.Lines().empty());
    EXPECT_FALSE(journal.Contains("later"));
    journal.Add("again");
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"again"});
}

}  // namespace LV_TEST_UNIT
