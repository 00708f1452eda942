#include "import/FileChoice.h"

#include <string>

#include "APIElements.h"
#include "HostFixture.h"
#include "SimFileDialog.h"

namespace {

class FileChoiceTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    static std::string Utf8(const TQ_String& text) { return text.ToUniString().ToUtf8(); }
};

TEST_F(FileChoiceTest, TheChosenFileComesBackAsItsPath)
{
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\site.dxf");
    TQ_String path("unchanged");
    EXPECT_TRUE(ChooseFileToOpen(path, TQ_String("DXF Files"), TQ_String("DXF"),
                                 HostRequestCode("TEXT"), TQ_String("Open..."), nullptr));
    EXPECT_EQ(Utf8(path), "C:\\Survey\\site.dxf");

    ASSERT_EQ(host.FileDialog().OpenDialogs().size(), 1u);
    const sim::FileDialogs::Shown& shown = host.FileDialog().OpenDialogs().back();
    EXPECT_EQ(shown.title, "Open...");
    EXPECT_EQ(shown.filterName, "DXF Files");
    EXPECT_EQ(shown.extension, "DXF");
    EXPECT_EQ(shown.fileType, HostRequestCode("TEXT"));
}

TEST_F(FileChoiceTest, ACancelledDialogLeavesThePathAlone)
{
    host.FileDialog().QueueOpenCancel();
    TQ_String path("C:\\before.txt");
    EXPECT_FALSE(ChooseFileToOpen(path, TQ_String("Text Files"), TQ_String("TXT"),
                                  HostRequestCode("TEXT"), TQ_String("Open..."), nullptr));
    EXPECT_EQ(Utf8(path), "C:\\before.txt");
}

}  // namespace
