/*
 * Checks how a unit command and the status shown for that unit become a queued write, a refusal or
 * nothing. commandFor is tested as a plain table from command and status to decision. runCommand
 * and manualOutput are then run against an AppState and Services built from scripted prompts and a
 * fixed clock. After each call the test reads back the pending write, the prompts shown, the
 * transfer mode and the settings.
 */
#include "monitor/OperationCommands.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/WriteQueue.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zr750;

namespace {

TEST(OperationCommands, DecisionByTheStatusShown) {
    using K = CommandDecision;
    // Each row gives a command, the status word shown for the unit, and the decision expected; an
    // empty decision means nothing to do, as for Run on 0x09 or Stop on 0x01.
    const struct {
        Command c;
        int16_t status;
        CommandDecision expect;
    } cases[] = {
        {Command::RunToggle, 0x09, {K::Queue, 98, 0}},
        {Command::RunToggle, 0x01, {K::Queue, 98, 1}},
        {Command::Run, 0x09, {}},
        {Command::Run, 0x01, {K::Queue, 98, 1}},
        {Command::Stop, 0x01, {}},
        {Command::Stop, 0x09, {K::Queue, 98, 0}},
        {Command::Hold, 0x19, {K::Queue, 98, 1}},
        {Command::Hold, 0x09, {K::Queue, 99, 1}},
        {Command::Advance, 0x0D, {K::Refuse}},
        {Command::Advance, 0x09, {K::Queue, 96, 1}},
        {Command::StepBack, 0x0D, {K::Refuse}},
        {Command::StepBack, 0x09, {K::Queue, 100, 1}},
        {Command::AutoTune, 0x05, {K::Queue, 101, 0}},
        {Command::AutoTune, 0x01, {K::Queue, 101, 1}},
        {Command::AutoManual, 0x03, {K::Queue, 102, 0}},
        {Command::AutoManual, 0x01, {K::Queue, 102, 1}},
        {Command::ProgFix, 0x00, {K::Queue, 97, 1}},
        {Command::ProgFix, 0x01, {K::Queue, 97, 0}},
        {Command::ProgFix, 0x02, {K::Refuse}},
    };
    for (const auto &c : cases) EXPECT_EQ(commandFor(c.c, c.status), c.expect) << int(c.c) << " " << c.status;
}

// Members are built in declaration order, so prompts and clock already exist when services is
// built from them.
struct CommandFixture {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    ScriptedPrompts prompts;
    FixedClock clock;
    Services services{prompts, clock};
};

TEST(OperationCommands, QueueRefuseOrNothing) {
    CommandFixture f;
    auto &s = *f.state;
    // The settings screen's selection is not the command's business.
    s.edit.SelectedUnit = 3;
    s.edit.EditItemNo = 17;
    // RunToggle on status 0x01 queues a write for unit 5 with code 0x42 and value 1, and the
    // selection stays as it was.
    runCommand(s, f.services, Command::RunToggle, 5, 0x01);
    ASSERT_TRUE(s.edit.Pending);
    EXPECT_EQ(s.edit.Pending->Unit, 5);
    EXPECT_EQ(s.edit.Pending->Code, 0x42);
    EXPECT_EQ(s.edit.Pending->Value, 1);
    EXPECT_EQ(s.edit.SelectedUnit, 3);
    EXPECT_EQ(s.edit.EditItemNo, 17);

    // Nothing to do keeps the queued write; a refusal drops it, restoring what it had changed.
    runCommand(s, f.services, Command::Run, 5, 0x09);
    EXPECT_TRUE(s.edit.Pending);
    EXPECT_TRUE(f.prompts.shown.isEmpty());
    // Seeds parameter 0x0C of unit 2 with 300, so the refusal below can be seen to put back this
    // value after manualOutput wrote 455 into it at once.
    s.settings.param(0x0C, 2) = 300;
    manualOutput(s, 2, 455, 0x03);
    EXPECT_EQ(s.settings.param(0x0C, 2), 455);
    EXPECT_EQ(s.line.ManualMvSync[2], 0);
    // Advance on 0x0D is a refusal: one prompt, no pending write, and ManualMvSync for unit 2 back
    // to -1.
    runCommand(s, f.services, Command::Advance, 0, 0x0D);
    EXPECT_EQ(f.prompts.texts(), QStringList{kCommandRefusedText});
    EXPECT_FALSE(s.edit.Pending);
    EXPECT_EQ(transferMode(s.line, s.edit), TransferIdle);
    EXPECT_EQ(s.line.ManualMvSync[2], -1);
    EXPECT_EQ(s.settings.param(0x0C, 2), 300);

    // No unit, or a transfer that owns the line: nothing at all.
    runCommand(s, f.services, Command::RunToggle, -1, 0x01);
    // With a copy holding the line, none of the calls below queues a write or raises a prompt, so
    // the count stays at the one refusal.
    s.line.Job = LineJob::Copy;
    runCommand(s, f.services, Command::RunToggle, 1, 0x01);
    runCommand(s, f.services, Command::Advance, 1, 0x04);
    manualOutput(s, 1, 10, 0x02);
    EXPECT_FALSE(s.edit.Pending);
    EXPECT_EQ(transferMode(s.line, s.edit), TransferCopy);
    EXPECT_EQ(f.prompts.shown.size(), 1);
}

TEST(OperationCommands, ManualOutputOnlyInManualModeAndWithin16Bits) {
    CommandFixture f;
    auto &s = *f.state;
    manualOutput(s, 1, 451, 0x01);  // automatic: the unit keeps its own output
    EXPECT_FALSE(s.edit.Pending);
    manualOutput(s, 1, 451, 0x03);
    ASSERT_TRUE(s.edit.Pending);
    EXPECT_EQ(s.edit.Pending->Code, 0x0C);
    EXPECT_EQ(s.edit.Pending->Value, 451);
    // An output of 100000 is clamped to 32767 in the pending write instead of being refused.
    manualOutput(s, 1, 100000, 0x03);
    EXPECT_EQ(s.edit.Pending->Value, 32767);
}

}  // namespace
