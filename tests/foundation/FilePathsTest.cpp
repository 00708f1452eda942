/*
 * Checks three path helpers on one table of inputs: cutting a trailing backslash, replacing a file
 * extension, and applying an extension only where it is needed.
 */
#include "foundation/FilePaths.h"

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "TextUnits.h"

namespace LV_TEST_UNIT {

namespace {

// Texts take the host's memory.
class FilePathsTest : public HostTest {};

TEST_F(FilePathsTest, StripReplaceAndApplyTheTypeRule)
{
    struct Case {
        const char* in;
        const char* stripped;
        const char* replaced;  // with gsm
        const char* typed;     // the type rule with gsm
    } cases[] = {
        {"", "", "", ""},
        {"a\\b.txt", "a\\b.txt", "a\\b.gsm", "a\\b.gsm"},
        {"a.b\\c", "a.b\\c", "a.b\\c.gsm", "a.b\\c.gsm"},
        {"c.", "c.", "c.gsm", "c.gsm"},
        {"Tree.GSM", "Tree.GSM", "Tree.gsm", "Tree.GSM"},
        {"dir\\\\", "dir\\", "dir\\\\.gsm", "dir\\\\.gsm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        TQ_String out;
        // Only one backslash goes, so a double one leaves a single one behind.
        StripTrailingBackslash(out, TQ_String(c.in));
        EXPECT_EQ(Utf8(out), c.stripped);
        TQ_String replaced(c.in);
        // A dot in a folder name starts no extension: a.b\c becomes a.b\c.gsm.
        ReplaceFileExtension(replaced, TQ_String("gsm"));
        EXPECT_EQ(Utf8(replaced), c.replaced);
        TQ_String typed(c.in);
        // An extension that already matches apart from case stays, so Tree.GSM is kept here but
        // rewritten above.
        ApplyTypeExtension(typed, TQ_String("gsm"));
        EXPECT_EQ(Utf8(typed), c.typed);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
