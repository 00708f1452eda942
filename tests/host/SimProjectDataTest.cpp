#include "SimProjectData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "FileSystem.h"
#include "HostFixture.h"
#include "IOFiles.h"

namespace {

using SimProjectDataTest = HostTest;

TEST_F(SimProjectDataTest, OnlyAProjectFileOpens)
{
    const sim::ProjectStore::Entries kept = {{"", {1, 22359, std::string("kept\0", 5)}}};
    host.Project().SetData(kept);
    ASSERT_TRUE(host.Files().PutFile(GS::UniString(u"C:\\Projects\\text.txt"), "no project"));
    std::filesystem::path pipe;
    ASSERT_EQ(host.Files().MapPath(GS::UniString(u"C:\\Projects\\pipe"), &pipe), NoError);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    const struct {
        const char16_t* path;
        GSErrCode result;
    } cases[] = {
        {u"C:\\Users", IOERR_ACCESS_DENIED},  // a folder
        {u"C:\\Projects\\pipe", IOERR_ACCESS_DENIED},
        {u"C:\\Projects\\text.txt", IOERR_ACCESS_DENIED},
        {u"C:\\Projects\\none.lvproj", IOERR_NOT_FOUND},
    };
    for (const auto& c : cases) {
        const GS::UniString path(c.path);
        SCOPED_TRACE(path.ToUtf8());
        EXPECT_EQ(host.Project().OpenProject(path), c.result);
        EXPECT_EQ(host.Project().Data().at("").bytes, kept.at("").bytes);  // as it was
    }
}

}  // namespace
