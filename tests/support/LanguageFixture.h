// A test with the language codes built and English chosen; after it the
// codes are released and nothing may be left alive.
#pragma once

#include <gtest/gtest.h>

#include "HostFixture.h"
#include "foundation/Localization.h"

class EnglishTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BuildLanguageCodes());
        gLanguageIndex = TQ_LangEnglish;
    }

    void TearDown() override
    {
        gLanguageIndex = TQ_LangEnglish;
        ReleaseLanguageCodes();
        ExpectNoLeaks();
    }
};
