/*
 * Checks the about box from the text it is fed to the code it answers. A descriptor is split into
 * words, and the words are sorted into product, version and date. The box itself is run with a
 * scripted user, whose actions have to be queued before the dialog opens because it runs to its
 * end within one call. Its answer tells which button or modified click closed it. The language
 * index is global and is set to English around each test, since the expected titles are in
 * English.
 */
#include "foundation/AboutBox.h"

#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimApplication.h"
#include "SimInterface.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"

namespace LV_TEST_UNIT {

namespace {

// Four words, of which the third, in brackets, is left out of the version info. The box does not
// build its version line from this text; Run hands it the finished line below.
const char kDescriptor[] = "Lomvandor 3.1.1.2 (ACxxx) 28/02/2023";
const char kVersionLine[] = "Version: 3.1.1.2  Date: 28/02/2023";

std::string Utf8OrNull(const TQ_String& text)
{
    // Keeps a null string apart from an empty one, which the checks on splitting and parsing
    // depend on.
    return text.IsNull() ? "(null)" : text.ToUniString().ToUtf8();
}

class AboutBoxTest : public HostTest {
protected:
    void SetUp() override { gLanguageIndex = TQ_LangEnglish; }
    void TearDown() override
    {
        gLanguageIndex = TQ_LangEnglish;
        ExpectNoLeaks();
    }

    std::vector<std::string> Words(const TQ_String& text)
    {
        TQ_List<TQ_String> words;
        // A word left over from before must be gone after the split, so SplitWords has to empty
        // the list it is given.
        words.Insert(TQ_String("stale"), -1);
        SplitWords(text, words);
        std::vector<std::string> result;
        for (Int32 i = 0; i < words.Count(); ++i) result.push_back(Utf8OrNull(words[i]));
        return result;
    }

    // Runs the box with the user's actions; what it answered.
    Int16 Run(const char* product, std::function<void(sim::DialogDriver&)> user)
    {
        host.UI().ExpectDialog(TQ_AboutDialogId, std::move(user));
        // A null pointer becomes a null string and "" an empty one, so both ways of having no
        // product name can be tried.
        return ShowAboutDialog(product != nullptr ? TQ_String(product) : TQ_String(),
                               TQ_String(kVersionLine));
    }
};

using Strings = std::vector<std::string>;

TEST_F(AboutBoxTest, SplitWordsCutsAtRunsOfBlanksAndTabs)
{
    EXPECT_EQ(Words(TQ_String(kDescriptor)),
              (Strings{"Lomvandor", "3.1.1.2", "(ACxxx)", "28/02/2023"}));
    EXPECT_EQ(Words(TQ_String("a  \t b")), (Strings{"a", "b"}));
    // A run of blanks between words is one cut, but blanks at either end still cut and leave an
    // empty word there. Text without words gives one word too, empty or null like the text itself.
    EXPECT_EQ(Words(TQ_String(" a")), (Strings{"", "a"}));
    EXPECT_EQ(Words(TQ_String("a\t")), (Strings{"a", ""}));
    EXPECT_EQ(Words(TQ_String("one")), (Strings{"one"}));
    EXPECT_EQ(Words(TQ_String("")), (Strings{""}));
    EXPECT_EQ(Words(TQ_String()), (Strings{"(null)"}));
}

TEST_F(AboutBoxTest, VersionInfoTakesWordsOneTwoAndFour)
{
    VersionInfo info;
    ParseVersionInfo(TQ_String(kDescriptor), info);
    EXPECT_EQ(Utf8OrNull(info.product), "Lomvandor");
    EXPECT_EQ(Utf8OrNull(info.version), "3.1.1.2");
    EXPECT_EQ(Utf8OrNull(info.date), "28/02/2023");

    // The same info is used again on purpose: with the third and fourth words missing, the date
    // must be overwritten with an empty string and not keep the one parsed before.
    ParseVersionInfo(TQ_String("Lomvandor 3.2"), info);
    EXPECT_EQ(Utf8OrNull(info.version), "3.2");
    EXPECT_EQ(Utf8OrNull(info.date), "");

    for (const TQ_String& empty : {TQ_String(""), TQ_String()}) {
        ParseVersionInfo(empty, info);
        // Splitting a null text gives a null word, yet the fields come out empty and not null.
        EXPECT_EQ(Utf8OrNull(info.product), "");
        EXPECT_EQ(Utf8OrNull(info.version), "");
        EXPECT_EQ(Utf8OrNull(info.date), "");
    }
}

TEST_F(AboutBoxTest, TheBoxShowsTitlePictureAndVersionLine)
{
    const Int16 result = Run("Lomvandor", [](sim::DialogDriver& user) {
        const sim::DialogState& box = user.State();
        EXPECT_EQ(box.title, "Help Lomvandor");
        EXPECT_EQ(box.width, 400);
        EXPECT_EQ(box.height, 436);
        // These items belong to the dialog but must stay hidden.
        for (Int16 item = 4; item <= 6; ++item) EXPECT_FALSE(user.Visible(item)) << item;
        EXPECT_EQ(user.Item(ItemNamed(user, "picture")).image, TQ_AboutImageId);
        EXPECT_EQ(user.Text(ItemNamed(user, "version")), kVersionLine);
        user.Click(ItemNamed(user, "ok"));
    });
    EXPECT_EQ(result, 1);
}

TEST_F(AboutBoxTest, WithoutProductNameTheTitleIsHelpAlone)
{
    for (const char* product : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(Run(product,
                      [](sim::DialogDriver& user) {
                          EXPECT_EQ(user.State().title, "Help");
                          user.Click(ItemNamed(user, "cancel"));
                      }),
                  2);
    }
}

TEST_F(AboutBoxTest, TheGuideButtonOpensTheGuideAndTheBoxStays)
{
    const Int16 result = Run("Lomvandor", [](sim::DialogDriver& user) {
        user.Click(ItemNamed(user, "user-guide"));
        EXPECT_FALSE(user.Closed());
        // A plain click on the picture does nothing either.
        user.Click(ItemNamed(user, "picture"));
        EXPECT_FALSE(user.Closed());
        user.Click(ItemNamed(user, "cancel"));
    });
    EXPECT_EQ(result, 2);
    // One request, made by the button; the plain click on the picture adds none.
    EXPECT_EQ(host.App().ShellRequests(), Strings{gUserGuideAddress});
}

TEST_F(AboutBoxTest, AModifiedClickOnThePictureEndsTheBoxWithItsCode)
{
    struct Case {
        UInt32 modifiers;
        Int16 result;
    };
    // Alt and Ctrl each outrank Shift, so Shift added to them changes nothing; its own code 12
    // appears when it is held alone.
    const Case cases[] = {{DG_MOD_ALT, 10},
                          {DG_MOD_ALT | DG_MOD_SHIFT, 10},
                          {DG_MOD_CTRL, 11},
                          {DG_MOD_CTRL | DG_MOD_SHIFT, 11},
                          {DG_MOD_SHIFT, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run("Lomvandor",
                      [&](sim::DialogDriver& user) {
                          user.ClickWith(ItemNamed(user, "picture"), c.modifiers);
                      }),
                  c.result)
            << c.modifiers;
        // The dialog closes with the same item, 7, whichever key is held. The codes 10 to 12 are
        // therefore worked out apart from the closing item.
        EXPECT_TRUE(host.Log().Contains("DGModalDialog 32730 closed with 7"));
    }
}

TEST_F(AboutBoxTest, TheHandlerAnswersOnlyTheAboutBox)
{
    AboutDialogData data;
    // A click on item 1 under another dialog's number is answered with 0. For its own dialog the
    // handler gives back the closing item, here 2.
    EXPECT_EQ(AboutDialogHandler(DG_MSG_CLICK, 32734, 1, DGUserData(&data), 0), 0);
    EXPECT_EQ(AboutDialogHandler(DG_MSG_CLOSE, TQ_AboutDialogId, 2, DGUserData(&data), 0), 2);
}

}  // namespace

}  // namespace LV_TEST_UNIT
