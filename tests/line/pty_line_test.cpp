// Whole exchanges over a real serial path: the controller link on a pseudo-terminal served by
// the zr750-sim executable.

#include "link/DataItems.h"
#include "support/RunTask.h"
#include "monitor/OperationCommands.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/Transfer.h"
#include "settings/WriteQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

using namespace zr750;
using zr750::test::runTask;

namespace {

// The ZR750_SIM_BIN environment variable wins when set and non-empty; otherwise zr750-sim next to
// the test executable. Every fixture and the line-loss test start the binary found here.
QString simBinary() {
    const QString env = qEnvironmentVariable("ZR750_SIM_BIN");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/zr750-sim") : env;
}

// Starts the simulator on a pty with a fixed scenario and seed so that readings repeat from run to
// run, opens a ControllerLink on that pty, and builds the Exchanger and DataItemOps over one
// shared AppState. Subclasses change only the simulator options, by overriding options().
class PtyLine : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureEventLoop();
        // options() is appended after the fixed arguments, so an override changes the units and
        // bitrate and leaves the pty, scenario and seed alone.
        sim.start(simBinary(), QStringList{"--pty", "--scenario", "demo", "--seed", "7"} + options());
        ASSERT_TRUE(sim.waitForStarted(5000)) << simBinary().toStdString();
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        // The simulator's first line of output is the pty path; the waitForReadyRead above is
        // needed because readLine on a process does not wait for data.
        const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
        ASSERT_TRUE(pty.startsWith("/dev/pts/")) << pty.toStdString();
        // The lookup maps only the name ZR750_COM1 to the pty path and gives an empty string for
        // any other name.
        link = std::make_unique<ControllerLink>(
            [pty](const QString &name) { return name == QLatin1String("ZR750_COM1") ? pty : QString(); });
        link->PortName("COM1");
        link->Speed("19200");
        link->DataBits("7");
        link->Parity("Even");
        // A pty keeps 8N1 whatever is asked; the link must open on it all the same.
        ASSERT_TRUE(link->OpenLink()) << link->lastError().toStdString();
        // LinkOpen and UnitCount are set by hand because the exchanger works from this line state;
        // 3 matches the default units 0-2.
        line.LinkOpen = true;
        line.UnitCount = 3;
        ex = std::make_unique<Exchanger>(*link, line);
        ops = std::make_unique<DataItemOps>(*ex, settings, edit, prompts, hooks);
    }
    void TearDown() override {
        // The link is dropped first, so the port is closed before the simulator exits and its pty
        // disappears. The simulator is killed if it does not leave within 2 s of quit.
        link.reset();
        sim.write("quit\n");
        if (!sim.waitForFinished(2000)) sim.kill();
    }
    virtual QStringList options() const { return {"--units", "0-2"}; }
    // A command on the simulator's control channel; its answer.
    QByteArray control(const QByteArray &command) {
        // Earlier output is drained first so the answer holds only this command's reply. The loop
        // waits up to 2 s for the first bytes, then keeps reading while more arrive within 100 ms.
        // The answer is empty if nothing comes within 2 s.
        sim.readAllStandardOutput();
        sim.write(command + "\n");
        sim.waitForBytesWritten(1000);
        QByteArray out;
        while (sim.waitForReadyRead(out.isEmpty() ? 2000 : 100)) out += sim.readAllStandardOutput();
        return out;
    }

    QProcess sim;
    std::unique_ptr<ControllerLink> link;
    // AppState is on the heap and the references below alias its parts; SettingsTransfer in the
    // subclass takes the whole *app.
    std::unique_ptr<AppState> app = std::make_unique<AppState>();
    LineState &line = app->line;
    SettingsTables &settings = app->settings;
    EditState &edit = app->edit;
    ScriptedPrompts prompts;
    LinkHooks hooks;
    std::unique_ptr<Exchanger> ex;
    std::unique_ptr<DataItemOps> ops;
};

TEST_F(PtyLine, MonitoredValuesOfEveryUnit) {
    // Presetting every error flag to 1 means a 0 afterwards proves that unit was really read in
    // this call.
    line.CommError.fill(1);
    runTask(ops->readAllMonitored());
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(line.CommError[u], 0) << u;
        EXPECT_NE(line.MonitorTable(0x80, u), 0) << u;  // a furnace is never at exactly 0 here
    }
    EXPECT_EQ(classifyReply(line.LastReply), ReplyAck);
    EXPECT_EQ(line.LastReply.size(), 13);
}

TEST_F(PtyLine, WritesAcknowledgedAndRefused) {
    queueWrite(settings, edit, line, *makeWrite(2, 31, 4, 0, 3));  // repeat count of pattern 4
    runTask(ops->singlePendingWrite());
    EXPECT_EQ(transferMode(line, edit), TransferIdle);
    EXPECT_TRUE(prompts.shown.isEmpty());
    int16_t back = 0;
    // The test expects address 0x7400 to hold the value just written, so reading it back confirms
    // the unit stored 3.
    EXPECT_EQ(runTask(ex->settingsRead(2, 0x7400, &back)), ReplyAck);
    EXPECT_EQ(back, 3);

    queueWrite(settings, edit, line, *makeWrite(2, 31, 4, 0, 10000));  // beyond 9999
    // A refused write still leaves the queue (TransferIdle), shows the refusal prompt, and leaves
    // the code "02" at bytes 8-9 of the last reply.
    runTask(ops->singlePendingWrite());
    EXPECT_EQ(transferMode(line, edit), TransferIdle);
    EXPECT_EQ(prompts.texts(), QStringList{kWriteRefusedText});
    EXPECT_EQ(line.LastReply.mid(8, 2), "02");
}

TEST_F(PtyLine, FaultsShowAsCommunicationErrors) {
    // Unit 1 is made silent and unit 2 answers with a bad check byte. Both must show up as
    // communication errors while unit 0 reads clean.
    control("fault 1 dead");
    control("fault 2 badbcc=1");
    runTask(ops->readAllMonitored());
    EXPECT_EQ(line.CommError[0], 0);
    EXPECT_EQ(line.CommError[1], 1);
    EXPECT_EQ(line.CommError[2], 1);
    // A pending write to the silent unit stays pending.
    queueWrite(settings, edit, line, *makeWrite(1, 95, 0, 0, 1));
    runTask(ops->singlePendingWrite());
    EXPECT_EQ(transferMode(line, edit), TransferWrite);
    // Once the faults are cleared, the same pending write goes through, and the next read clears
    // both error flags.
    control("clear 1-2");
    runTask(ops->singlePendingWrite());
    EXPECT_EQ(transferMode(line, edit), TransferIdle);
    runTask(ops->readAllMonitored());
    EXPECT_EQ(line.CommError[1], 0);
    EXPECT_EQ(line.CommError[2], 0);
}

// Whole transfers with no wire delay, so that thousands of exchanges take a moment.
class PtyTransfer : public PtyLine {
protected:
    // A bitrate of 0 removes the simulated wire delay, so transfers of thousands of items finish
    // quickly.
    QStringList options() const override { return {"--units", "0-2", "--bitrate", "0"}; }
    void SetUp() override {
        PtyLine::SetUp();
        transfer = std::make_unique<SettingsTransfer>(*app, *ex, *ops, prompts, hooks);
        line.Mode = LineMode::Polling;
    }
    // Parses the simulator's dump as one "address=value" row per item, with the address in
    // hexadecimal and the value in decimal. Rows without exactly one '=' are skipped.
    QMap<uint16_t, int16_t> unitSettings(int unit) {
        QMap<uint16_t, int16_t> out;
        for (const QByteArray &row : control("dump " + QByteArray::number(unit)).split('\n')) {
            const auto kv = row.trimmed().split('=');
            if (kv.size() == 2) out[uint16_t(kv[0].toUInt(nullptr, 16))] = int16_t(kv[1].toInt());
        }
        return out;
    }
    std::unique_ptr<SettingsTransfer> transfer;
};

TEST_F(PtyTransfer, ReceiveThenSendLeavesTheUnitAsItWasReceived) {
    const auto before = unitSettings(1);
    ASSERT_EQ(before.size(), 1663);  // 1400 step items, 20 pattern items, 182 block items, 61 others
    const TransferResult in = runTask(transfer->receive(1));
    EXPECT_EQ(in.failed, 0);
    // One bit per received unit: receive(1) sets bit 1, which is 2.
    EXPECT_EQ(line.SettingsReadMask, 2u);
    int compared = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
        // slot returns null for an address that has no table cell. Reaching 1663 shows that every
        // dumped address found a cell with the unit's value.
        if (const int16_t *slot = settings.slot(1, it.key())) {
            EXPECT_EQ(*slot, it.value()) << std::hex << it.key();
            ++compared;
        }
    }
    EXPECT_EQ(compared, 1663);

    // An edit in the tables goes out with the rest, and nothing else changes.
    settings.StepTable[1][4][2][0] += 5;
    const TransferResult out = runTask(transfer->send(1));
    EXPECT_EQ(out.failed, 0);
    EXPECT_FALSE(out.programEnded);
    auto after = unitSettings(1);
    EXPECT_EQ(after.value(0x1420), before.value(0x1420) + 5);
    // Setting the edited address back to its old value turns map equality into a check that
    // nothing else changed.
    after[0x1420] = before.value(0x1420);
    EXPECT_EQ(after, before);
}

TEST_F(PtyTransfer, RefusedItemsAreCountedAndAPatternRefusalEndsTheProgram) {
    // The tables lock the unit part-way through the other settings: every later item is refused.
    runTask(transfer->receive(2));
    // Setting 0x31 to 1 in the tables locks the unit partway through the send. Every later item is
    // refused: 31 failures, but no program end and no prompt.
    settings.param(0x31, 2) = 1;
    TransferResult r = runTask(transfer->send(2));
    EXPECT_EQ(r.failed, 31);
    EXPECT_FALSE(r.programEnded);
    EXPECT_TRUE(prompts.shown.isEmpty());

    // Now locked, the unit refuses the very first step item.
    int ends = 0;
    // The hook counts program ends. This second send is refused at its first step item, so it must
    // end the program exactly once and show the pattern refusal prompt.
    hooks.endProgram = [&] { ++ends; };
    r = runTask(transfer->send(2));
    EXPECT_TRUE(r.programEnded);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(prompts.texts(), QStringList{kPatternRefusedText});
    EXPECT_TRUE(control("log 1").contains(" P1000"));  // nothing went out after the refusal
}

// The operator's commands on units 0 and 5 of the demonstration line: the exact request on the wire and
// the unit's state afterwards.
class PtyCommands : public PtyLine {
protected:
    QStringList options() const override { return {"--units", "0,5", "--bitrate", "0"}; }
    // Builds the text the simulator's log shows for a request: the address character 0x20+unit
    // (unit 5 gives '%'), " P", the code and data, then ETX. The BCC is the XOR of every byte from
    // the address character through ETX. ETX is then chopped and written as the <ETX> tag,
    // followed by the BCC as two uppercase hex digits and the <CR> tag.
    static QByteArray request(int unit, const char *codeAndData) {
        QByteArray body = QByteArray(1, char(0x20 + unit)) + " P" + codeAndData + "\x03";
        uint8_t bcc = 0;
        for (char c : body) bcc ^= uint8_t(c);
        body.chop(1);
        return "<STX>" + body + "<ETX>" + QByteArray::number(bcc, 16).toUpper().rightJustified(2, '0') + "<CR>";
    }
    int step(int unit) {
        // Takes the two characters after " step " in the show output, trimmed, as the step number;
        // returns -1 when the output has no step.
        const QByteArray shown = control("show " + QByteArray::number(unit));
        const int at = shown.indexOf(" step ");
        return at < 0 ? -1 : shown.mid(at + 6, 2).trimmed().toInt();
    }
    int16_t status(int unit) {
        // Reads item 0x88 and returns it; runCommand receives this status to decide between
        // sending a command and refusing it.
        EXPECT_EQ(runTask(ex->standardRead(unit, 0x88)), ReplyAck);
        return line.LastValue;
    }
};

TEST_F(PtyCommands, EveryCommandOnTheWireAndInTheUnit) {
    FixedClock clock;
    Services services{prompts, clock};
    // The steps run in order, and each depends on the state the earlier ones left: Advance and
    // StepBack are refused while auto-tuning is on, and ProgFix is refused while in manual.
    const struct Step {
        int unit;
        Command command;
        const char *request;  // empty: refused, nothing sent
        const char *unitShows;
        const char *unitDoesNotShow;
    } steps[] = {
        {0, Command::Hold, "00430001", " HOLD", ""},
        {0, Command::Hold, "00420001", "RUN", " HOLD"},
        {0, Command::Advance, "00440001", "", ""},
        {0, Command::StepBack, "00450001", "", ""},
        {0, Command::RunToggle, "00420000", "STOP", ""},
        {0, Command::RunToggle, "00420001", "RUN", ""},
        {0, Command::AutoTune, "000E0001", " AT", ""},
        {0, Command::Advance, "", " AT", ""},
        {0, Command::AutoTune, "000E0000", "", " AT"},
        {0, Command::AutoManual, "000B0001", " MAN", ""},
        {0, Command::ProgFix, "", " MAN", ""},
        {0, Command::AutoManual, "000B0000", "", " MAN"},
        {0, Command::RunToggle, "00420000", "STOP", ""},
        {0, Command::ProgFix, "00410000", "FIX", ""},
        {5, Command::AutoManual, "000B0000", "", " MAN"},
        {5, Command::ProgFix, "00410001", "PROG", ""},
        {5, Command::RunToggle, "00420001", "RUN", ""},
        {5, Command::Hold, "00430001", " HOLD", ""},
        {5, Command::AutoTune, "000E0001", " AT", ""},
        {5, Command::StepBack, "", " AT", ""},
    };
    for (const auto &st : steps) {
        SCOPED_TRACE(testing::Message() << "unit " << st.unit << " command " << int(st.command) << " " << st.request);
        prompts.shown.clear();
        const int stepBefore = step(st.unit);
        // runCommand only queues the request; singlePendingWrite sends it, and "log 1" returns the
        // simulator's last logged exchange.
        runCommand(*app, services, st.command, st.unit, status(st.unit));
        runTask(ops->singlePendingWrite());
        const QByteArray last = control("log 1");
        if (*st.request) {
            EXPECT_TRUE(last.contains(request(st.unit, st.request) + " -> <ACK>")) << last.toStdString();
            EXPECT_TRUE(prompts.shown.isEmpty());
        } else {
            EXPECT_FALSE(last.contains(" P")) << last.toStdString();  // only the status read
            EXPECT_EQ(prompts.texts(), QStringList{kCommandRefusedText});
        }
        EXPECT_FALSE(edit.Pending);
        const QByteArray shown = control("show " + QByteArray::number(st.unit));
        if (*st.unitShows) {
            EXPECT_TRUE(shown.contains(st.unitShows)) << shown.toStdString();
        }
        if (*st.unitDoesNotShow) {
            EXPECT_FALSE(shown.contains(st.unitDoesNotShow)) << shown.toStdString();
        }
        // The step number must move only when Advance or StepBack was actually sent.
        if (*st.request && st.command == Command::Advance) {
            EXPECT_EQ(step(st.unit), stepBefore + 1);
        }
        if (*st.request && st.command == Command::StepBack) {
            EXPECT_EQ(step(st.unit), stepBefore - 1);
        }
    }

    // The pattern to run and the manual output.
    ASSERT_EQ(storeEdit(settings, edit, line, 0, 95, 0, 0, 3), StoreResult::Queued);
    runTask(ops->singlePendingWrite());
    EXPECT_TRUE(control("log 1").contains(request(0, "003F0003")));
    EXPECT_TRUE(control("show 0").contains("pattern 3"));
    runCommand(*app, services, Command::AutoManual, 0, status(0));
    runTask(ops->singlePendingWrite());
    // Manual output needs manual mode, which the AutoManual command above turned on. 01C7 in the
    // expected request is 455 in hexadecimal.
    manualOutput(*app, 0, 455, status(0));
    runTask(ops->singlePendingWrite());
    EXPECT_TRUE(control("log 1").contains(request(0, "000C01C7") + " -> <ACK>"));
    const QByteArray shown = control("show 0");
    EXPECT_TRUE(shown.contains(" MAN")) << shown.toStdString();
    EXPECT_EQ(runTask(ex->standardRead(0, 0x0C)), ReplyAck);
    EXPECT_EQ(line.LastValue, 455);
}

// The adapter is pulled (the simulator and its pty go away) while polling, and comes back under the
// same name: the link costs no CPU meanwhile and polling resumes by itself.
TEST(PtyLineLoss, PulledAdapterCostsNoCpuAndComesBack) {
    // The simulator is given this path with --link, and the lookup maps ZR750_COM1 to it, so a
    // restarted simulator is reached under the same name.
    QTemporaryDir dir;
    const QString name = dir.filePath("ttyZR");
    const auto startSim = [&](QProcess &sim) {
        sim.start(simBinary(), {"--pty", "--units", "0", "--link", name});
        return sim.waitForStarted(5000) && sim.waitForReadyRead(5000);
    };
    auto sim = std::make_unique<QProcess>();
    ASSERT_TRUE(startSim(*sim));
    ControllerLink link([&](const QString &n) { return n == QLatin1String("ZR750_COM1") ? name : QString(); });
    QStringList log;
    link.setLog([&](const QString &l) { log << l; });
    link.PortName("COM1");
    ASSERT_TRUE(link.OpenLink()) << link.lastError().toStdString();
    LineState line;
    Exchanger ex(link, line);
    EXPECT_EQ(runTask(ex.standardRead(0, 0x80)), ReplyAck);

    // Quitting the simulator takes its pty away while the link is still open.
    sim->write("quit\n");
    ASSERT_TRUE(sim->waitForFinished(5000));
    // Polled every 10 ms, as the poll timer does, for 3 s.
    const auto cpu = [] {
        // Returns the process's user plus system CPU time in milliseconds.
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return r.ru_utime.tv_sec * 1e3 + r.ru_utime.tv_usec / 1e3 + r.ru_stime.tv_sec * 1e3 + r.ru_stime.tv_usec / 1e3;
    };
    const double cpuBefore = cpu();
    QElapsedTimer gap;
    gap.start();
    int answered = 0;
    // Reads every 10 ms for 3 s against the missing port. None may be answered, CPU use must stay
    // under 600 ms, and the log must hold exactly one "line lost" entry.
    while (gap.elapsed() < 3000) {
        if (runTask(ex.standardRead(0, 0x80)) == ReplyAck) ++answered;
        QThread::msleep(10);
    }
    const double cpuMs = cpu() - cpuBefore;
    RecordProperty("cpu_ms_over_3s_gap", int(cpuMs));
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(line.CommError[0], 1);
    EXPECT_LT(cpuMs, 600.0) << "CPU time over a 3 s gap";  // a spinning port takes all 3000
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("line lost")) << log[0].toStdString();

    sim = std::make_unique<QProcess>();
    ASSERT_TRUE(startSim(*sim));
    QElapsedTimer back;
    back.start();
    while (back.elapsed() < 6000 && runTask(ex.standardRead(0, 0x80)) != ReplyAck) QThread::msleep(10);
    EXPECT_EQ(line.ReplyClass, ReplyAck) << "polling did not resume";
    EXPECT_EQ(line.CommError[0], 0);
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1], "line back: " + name);
    link.Close();
    sim->write("quit\n");
    if (!sim->waitForFinished(2000)) sim->kill();
}

}  // namespace

int main(int argc, char **argv) {
    // QCoreApplication must exist before the tests, for QProcess, applicationDirPath and the event
    // loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
