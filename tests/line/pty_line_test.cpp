// Whole exchanges over a real serial path: the controller link on a pseudo-terminal served by
// the zr750-sim executable.

#include "link/DataItems.h"
#include "platform/Prompts.h"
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
        sim.start(simBinary(), {"--pty", "--units", "0-2", "--scenario", "demo", "--seed", "7"});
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
    // A command on the simulator's control channel.
    void control(const QByteArray &command) {
        sim.readAllStandardOutput();
        sim.write(command + "\n");
        sim.waitForBytesWritten(1000);
        sim.waitForReadyRead(2000);
        sim.readAllStandardOutput();
    }

    QProcess sim;
    std::unique_ptr<ControllerLink> link;
    LineState line;
    SettingsTables settings;
    EditState edit;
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

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
