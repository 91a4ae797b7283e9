// Whole exchanges over a real serial path: the controller link on a pseudo-terminal served by
// the zr750-sim executable.

#include "link/DataItems.h"
#include "platform/Prompts.h"
#include "settings/Transfer.h"
#include "settings/WriteQueue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

using namespace zr750;

namespace {

QString simBinary() {
    const QString env = qEnvironmentVariable("ZR750_SIM_BIN");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/zr750-sim") : env;
}

class PtyLine : public ::testing::Test {
protected:
    void SetUp() override {
        sim.start(simBinary(), QStringList{"--pty", "--units", "0-2", "--scenario", "demo", "--seed", "7"} + options());
        ASSERT_TRUE(sim.waitForStarted(5000)) << simBinary().toStdString();
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
        ASSERT_TRUE(pty.startsWith("/dev/pts/")) << pty.toStdString();
        link = std::make_unique<ControllerLink>([pty](const QString &name) {
            return name == QLatin1String("ZR750_COM1") ? pty : QString();
        });
        link->PortName("COM1");
        link->Speed("19200");
        link->DataBits("7");
        link->Parity("Even");
        // A pty keeps 8N1 whatever is asked; the link must open on it all the same.
        ASSERT_TRUE(link->OpenLink()) << link->lastError().toStdString();
        line.LinkOpen = true;
        line.UnitCount = 3;
        ex = std::make_unique<Exchanger>(*link, line);
        ops = std::make_unique<DataItemOps>(*ex, settings, edit, prompts, hooks);
    }
    void TearDown() override {
        link.reset();
        sim.write("quit\n");
        if (!sim.waitForFinished(2000)) sim.kill();
    }
    virtual QStringList options() const { return {}; }
    // A command on the simulator's control channel; its answer.
    QByteArray control(const QByteArray &command) {
        sim.readAllStandardOutput();
        sim.write(command + "\n");
        sim.waitForBytesWritten(1000);
        QByteArray out;
        while (sim.waitForReadyRead(out.isEmpty() ? 2000 : 100)) out += sim.readAllStandardOutput();
        return out;
    }

    QProcess sim;
    std::unique_ptr<ControllerLink> link;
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
    line.CommError.fill(1);
    ops->readAllMonitored();
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(line.CommError[u], 0) << u;
        EXPECT_NE(line.MonitorTable(0x80, u), 0) << u;  // a furnace is never at exactly 0 here
    }
    EXPECT_EQ(classifyReply(line.LastReply), ReplyAck);
    EXPECT_EQ(line.LastReply.size(), 13);
}

TEST_F(PtyLine, WritesAcknowledgedAndRefused) {
    queueWrite(edit, line, *makeWrite(2, 31, 4, 0, 3));  // repeat count of pattern 4
    ops->singlePendingWrite();
    EXPECT_EQ(edit.TransferMode, TransferIdle);
    EXPECT_TRUE(prompts.shown.isEmpty());
    int16_t back = 0;
    EXPECT_EQ(ex->settingsRead(2, 0x7400, &back), ReplyAck);
    EXPECT_EQ(back, 3);

    queueWrite(edit, line, *makeWrite(2, 31, 4, 0, 10000));  // beyond 9999
    ops->singlePendingWrite();
    EXPECT_EQ(edit.TransferMode, TransferIdle);
    EXPECT_EQ(prompts.texts(), QStringList{kWriteRefusedText});
    EXPECT_EQ(line.LastReply.mid(8, 2), "02");
}

TEST_F(PtyLine, FaultsShowAsCommunicationErrors) {
    control("fault 1 dead");
    control("fault 2 badbcc=1");
    ops->readAllMonitored();
    EXPECT_EQ(line.CommError[0], 0);
    EXPECT_EQ(line.CommError[1], 1);
    EXPECT_EQ(line.CommError[2], 1);
    // A pending write to the silent unit stays pending.
    queueWrite(edit, line, *makeWrite(1, 95, 0, 0, 1));
    ops->singlePendingWrite();
    EXPECT_EQ(edit.TransferMode, TransferWrite);
    control("clear 1-2");
    ops->singlePendingWrite();
    EXPECT_EQ(edit.TransferMode, TransferIdle);
    ops->readAllMonitored();
    EXPECT_EQ(line.CommError[1], 0);
    EXPECT_EQ(line.CommError[2], 0);
}

// Whole transfers with no wire delay, so that thousands of exchanges take a moment.
class PtyTransfer : public PtyLine {
protected:
    QStringList options() const override { return {"--bitrate", "0"}; }
    void SetUp() override {
        PtyLine::SetUp();
        transfer = std::make_unique<SettingsTransfer>(*app, *ex, *ops, prompts, hooks);
        line.PollMode = 1;
    }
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
    const TransferResult in = transfer->receive(1);
    EXPECT_EQ(in.failed, 0);
    EXPECT_EQ(line.SettingsReadMask, 2u);
    int compared = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (const int16_t *slot = settings.slot(1, it.key())) {
            EXPECT_EQ(*slot, it.value()) << std::hex << it.key();
            ++compared;
        }
    }
    EXPECT_EQ(compared, 1663);

    // An edit in the tables goes out with the rest, and nothing else changes.
    settings.StepTable[1][4][2][0] += 5;
    const TransferResult out = transfer->send(1);
    EXPECT_EQ(out.failed, 0);
    EXPECT_FALSE(out.programEnded);
    auto after = unitSettings(1);
    EXPECT_EQ(after.value(0x1420), before.value(0x1420) + 5);
    after[0x1420] = before.value(0x1420);
    EXPECT_EQ(after, before);
}

TEST_F(PtyTransfer, RefusedItemsAreCountedAndAPatternRefusalEndsTheProgram) {
    // The tables lock the unit part-way through the other settings: every later item is refused.
    transfer->receive(2);
    settings.param(0x31, 2) = 1;
    TransferResult r = transfer->send(2);
    EXPECT_EQ(r.failed, 31);
    EXPECT_FALSE(r.programEnded);
    EXPECT_TRUE(prompts.shown.isEmpty());

    // Now locked, the unit refuses the very first step item.
    int ends = 0;
    hooks.endProgram = [&] { ++ends; };
    r = transfer->send(2);
    EXPECT_TRUE(r.programEnded);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(prompts.texts(), QStringList{kPatternRefusedText});
    EXPECT_TRUE(control("log 1").contains(" P1000"));  // nothing went out after the refusal
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
