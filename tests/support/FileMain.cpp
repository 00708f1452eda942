// The main of a test program, which holds the tests of a whole folder. With
// --file=<path below tests/> it runs only the tests written in that file, so
// that each test file stays a test of its own; the filter that selects them
// takes the place of any --gtest_filter. A file with no tests in the program
// is an error, not an empty pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The filter of every test written in the file; empty when there is none.
std::string FilterOfFile(const std::string& file)
{
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::string filter;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            const std::string written = test.file();
            if (written != file && !EndsWith(written, "/" + file)) continue;
            if (!filter.empty()) filter += ':';
            filter += std::string(suite.name()) + "." + test.name();
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--file=", 7) == 0) {
            file = argv[i] + 7;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (file != nullptr) {
        const std::string filter = FilterOfFile(file);
        if (filter.empty()) {
            std::fprintf(stderr, "no test is written in %s\n", file);
            return 2;
        }
        testing::GTEST_FLAG(filter) = filter;
    }
    return RUN_ALL_TESTS();
}
