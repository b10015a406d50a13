#include "cli_process.h"

#include <gtest/gtest.h>

namespace velmora::cli_test {
namespace {

// The job and record verbs on the default store (in the test's folder), in the order an
// engineer uses them; each step's status and what it must say.
TEST(StoreCommands, JobsAreMadeShownClosedAndTheirRecordRead) {
    Folder folder;
    const QString file = pathText(folder.save("site.prg", windowAfter()));
    const QString sql = "x'); DROP TABLE jobs; --";
    const struct {
        QStringList arguments;
        int status;
        std::string says;
    } steps[] = {
        {{"job", "create", sql, file, "--numbers", "101-400", "--operator", sql},
         0,
         "job x'); DROP TABLE jobs; --: numbers 101-400, site.prg (SHA-256 "},
        {{"job", "create", sql, file, "--numbers", "1-2"}, 2, "exists already"},
        {{"job", "create", "b", file, "--numbers", "400-101"}, 2, "--numbers takes FIRST-LAST"},
        {{"job", "create", "b", pathText(folder / "none.prg"), "--numbers", "1-2"}, 2, "none.prg"},
        {{"job", "list"}, 0, "numbers 101-400  site.prg  made "},
        {{"job", "show", sql}, 0, "free       300\nsent       0\n"},
        {{"job", "show", "nothing"}, 2, "no job is named \"nothing\""},
        {{"record", "show", "101"}, 2, "no unit holds number 101 on record"},
        {{"record", "export"},
         0,
         "time,host,operator,position,device,number,configuration_file,configuration_sha256,"
         "result,detail,frame_sent,image,station,job\r\n"},
        {{"job", "close", sql}, 0, ""},
        {{"job", "close", sql}, 2, "no open job is named"},
        {{"job", "list", "--store", "postgresql://me:secret@host/db"}, 2, "never given on the"},
        {{"job", "list", "--store", "host=h password=secret"}, 2, "never given on the"},
        {{"job", "list", "--store", file}, 2, "is not a Velmora production store"},
    };
    for (const auto& [arguments, status, says] : steps) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, status) << arguments.join(' ').toStdString() << "\n" << run.err;
        EXPECT_TRUE(holds(run.out + run.err, says)) << arguments.join(' ').toStdString() << "\n"
                                                    << run.out << run.err;
    }
    EXPECT_EQ(fileText(file.toStdString()), windowFileText(windowAfter()));
}

} // namespace
} // namespace velmora::cli_test
