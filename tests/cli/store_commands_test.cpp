#include "cli_process.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace velmora::cli_test {
namespace {

// The job and record verbs on the default store (in the test's folder), in the order an
// engineer uses them; each step's status and what it must say.
TEST(StoreCommands, JobsAreMadeShownClosedAndTheirRecordRead) {
    Folder folder;
    const QString file = pathText(folder.save("site.prg", windowAfter()));
    const QString sql = "x'); DROP TABLE jobs; --";
    // An older record: 103 went out twice (two units may hold it), 102 never left.
    const std::string header = "time,host,operator,position,device,number,configuration_file,"
                               "configuration_sha256,result,detail,frame_sent,image\r\n";
    const std::string row = "2024-05-02T10:00:00.000+02:00,pc1,anna,1,/dev/ttyUSB0,";
    writeText(folder / "old.csv",
              header + row + "101,f,x,verified,,yes,\r\n" + row + "102,f,x,no-answer,,no,\r\n" +
                  row + "103,f,x,verify-failed,differs,yes,\r\n" + row +
                  "103,f,x,verified,,yes,\r\n" + row + "104,f,x,programmed,,yes,\r\n");
    writeText(folder / "wide.csv",
              header + row + "105,f,x,verified,,yes,\r\n" + row + "500,f,x,verified,,yes,\r\n");
    const QString old = pathText(folder / "old.csv");
    const std::string account = ::getpwuid(::geteuid())->pw_name;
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
        // With no --operator, nor USER/LOGNAME set (a root shell, CI), the account is named.
        {{"job", "create", "c", file, "--numbers", "401-402"}, 0, ""},
        {{"job", "list"}, 0, " by " + account + " on "},
        {{"job", "show", sql}, 0, "free       300\nsent       0\n"},
        {{"job", "show", "nothing"}, 2, "no job is named \"nothing\""},
        {{"record", "show", "101"}, 2, "no unit holds number 101 on record"},
        {{"record", "import", old, "--job", sql},
         0,
         "3 numbers imported as spent, 1 rows sent no frame\n"},
        {{"record", "import", old, "--job", sql},
         0,
         "0 numbers imported as spent, 1 rows sent no frame\n"
         "already on record, kept as the store has them: 101 103 104\n"},
        {{"record", "import", pathText(folder / "wide.csv"), "--job", sql},
         2,
         "wide.csv: line 3: number 500 is outside job"},
        {{"record", "import", old}, 2, "usage: velmora-cli record"},
        {{"record", "import", old, "--job", "nothing"}, 2, "no job is named \"nothing\""},
        {{"job", "show", sql},
         0,
         "free       297\nsent       0\nprogrammed 1\nverified   1\nto-check   1\n"},
        {{"record", "show", "103"}, 0, "to-check, verified"},
        {{"record", "show", "103"}, 0, "sent in 2 rows of the imported record\n"},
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
