// The row writer on its own, with a set clock: the first row that waits for the poll, a file that goes
// and comes back, a full disk, appending without overwriting, and what it tells.

#include "support/Files.h"
#include "monitor/LogRows.h"
#include "platform/Prompts.h"
#include "state/Messages.h"

#include "support/DiskFull.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

using namespace zr750;
using namespace zr750::test;

namespace {


enum class Before { Nothing, OldFile, NoFolder, OwnFile };
enum class Told { WriteFailed, Remade };

TEST(LogWriter, EdgeCases) {
    // Steps: t = a tick one second later (the interval is 1 s), P = every unit polled, D = the file
    // deleted, F = the Logging folder removed, M = made again, Z = the disk full, S = room again.
    // File: H = the header, O = what it held before, C = ZR7CHART.DAT's bytes, a digit = the row of
    // that second.
    const struct {
        const char *what;
        LogWriter::Mode mode;
        bool polled;
        Before before;
        LogStart start;
        const char *steps;
        const char *file;
        std::vector<Told> told;
    } cases[] = {
        {"the first row waits for the full poll",
         LogWriter::Mode::Replace,
         false,
         Before::Nothing,
         LogStart::Started,
         "ttPtt",
         "H34",
         {}},
        {"polled at the start: the first row with the header",
         LogWriter::Mode::Replace,
         true,
         Before::Nothing,
         LogStart::Started,
         "tt",
         "H012",
         {}},
        {"deleted twice: made again with its header, told once",
         LogWriter::Mode::Replace,
         true,
         Before::Nothing,
         LogStart::Started,
         "tDtDt",
         "H3",
         {Told::Remade}},
        {"folder gone and back: told once, then rows again",
         LogWriter::Mode::Replace,
         true,
         Before::Nothing,
         LogStart::Started,
         "tFttMt",
         "H4",
         {Told::WriteFailed, Told::Remade}},
        {"disk full: no part of a row, every row once there is room",
         LogWriter::Mode::Replace,
         true,
         Before::Nothing,
         LogStart::Started,
         "tZttSt",
         "H014",
         {Told::WriteFailed}},
        {"appending: what the file holds stays, no second header",
         LogWriter::Mode::Append,
         true,
         Before::OldFile,
         LogStart::Started,
         "t",
         "O01",
         {}},
        {"appending to no file: the header first",
         LogWriter::Mode::Append,
         false,
         Before::Nothing,
         LogStart::Started,
         "tPt",
         "H2",
         {}},
        // The start's failure is the caller's to tell; the file begun later is no file made again.
        {"appending without a folder: the first row that can be written begins the file",
         LogWriter::Mode::Append,
         true,
         Before::NoFolder,
         LogStart::Failed,
         "tMt",
         "H2",
         {}},
        {"one of the program's own files: nothing written",
         LogWriter::Mode::Append,
         true,
         Before::OwnFile,
         LogStart::Refused,
         "tt",
         "C",
         {}},
    };
    const QDateTime t0(QDate(2024, 3, 7), QTime(9, 5, 0));
    const QByteArray old = "\"earlier rows\"\r\n", chart = "chart";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        const QDir d(home.path());
        ASSERT_TRUE(writeBytes(d.filePath("ZR7CHART.DAT"), chart));
        if (c.before != Before::NoFolder) {
            ASSERT_TRUE(d.mkdir("Logging"));
        }
        const QString path = c.before == Before::OwnFile ? d.filePath("ZR7CHART.DAT") : d.filePath("Logging/run.csv");
        if (c.before == Before::OldFile) {
            ASSERT_TRUE(writeBytes(path, old));
        }

        AppState st;
        st.line.UnitCount = 2;
        st.line.PolledMask = c.polled ? 0b11 : 0b01;
        st.line.MonitorTable(0x83, 0) = 400, st.line.MonitorTable(0x80, 0) = 398;
        st.line.MonitorTable(0x83, 1) = 250, st.line.MonitorTable(0x80, 1) = 251;
        ScriptedPrompts prompts;
        LogWriter writer(st, prompts, home.path());
        DiskFull disk;

        EXPECT_EQ(writer.start(path, t0, 1, c.mode), c.start);
        EXPECT_EQ(writer.running(), c.start != LogStart::Refused);
        int second = 0;
        for (const char step : std::string(c.steps)) {
            switch (step) {
            case 't': writer.tick(t0.addSecs(++second)); break;
            case 'P': st.line.PolledMask = 0b11; break;
            case 'D': ASSERT_TRUE(QFile::remove(path)); break;
            case 'F': ASSERT_TRUE(QDir(d.filePath("Logging")).removeRecursively()); break;
            case 'M': ASSERT_TRUE(d.mkdir("Logging")); break;
            case 'Z': disk.fill(QFileInfo(path).size(), 10); break;
            case 'S': disk.free(); break;
            }
        }
        disk.free();

        QByteArray expected;
        for (const char part : std::string(c.file)) {
            if (part == 'H') expected += logHeader(st.UnitNames);
            else if (part == 'O') expected += old;
            else if (part == 'C') expected += chart;
            else expected += logRow(t0.addSecs(part - '0'), st);
        }
        EXPECT_EQ(fileBytes(path), expected);
        QStringList told;
        for (const Told t : c.told) told << (t == Told::Remade ? msg::logRecreated(path) : msg::kInitWriteFailed);
        EXPECT_EQ(prompts.texts(), told);
    }
}

}  // namespace
