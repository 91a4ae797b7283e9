/*
 * Builds a two-unit test bench on a scripted line. FakeUnits answers each request, and the
 * exchanger, item operations, poll cycle, settings model and bulk transfer are stacked on it in
 * dependency order. Tests drive the poll one tick at a time and then look at the raw requests the
 * peer recorded. The hooks only count their calls, so tests check refreshes, progress and program
 * ends by those counters.
 */
#pragma once

#include "link/support/FakeUnits.h"
#include "monitor/LineEngine.h"
#include "monitor/PollCycle.h"
#include "support/RunTask.h"
#include "platform/Prompts.h"
#include "settings/SettingsModel.h"
#include "settings/Transfer.h"
#include "settings/WriteQueue.h"

#include <memory>

namespace zr750::test {

// Two units on a scripted line, polled tick by tick, with the settings model, the write queue and the
// bulk transfer the screens use.
struct SettingsLine : FakeUnits {
    // Set by linkOver; it keeps every request frame sent, in order, which the helpers below read.
    ScriptedTransport *peer = nullptr;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    ScriptedPrompts prompts;
    // Tests replace these callbacks after construction and expect the replacements to run, so the
    // parts below are expected to use this object when they call.
    LinkHooks hooks;
    int screenRefreshes = 0;
    std::unique_ptr<Exchanger> ex;
    std::unique_ptr<DataItemOps> ops;
    std::unique_ptr<PollCycle> poll;
    std::unique_ptr<SettingsModel> model;
    std::unique_ptr<SettingsTransfer> transfer;
    int progress = 0;
    int endings = 0;

    SettingsLine() {
        // Each request the link sends is answered by FakeUnits::answer.
        link = linkOver(peer, [this](const QByteArray &r) { return answer(r); });
        state->line.LinkOpen = true;
        state->line.Mode = LineMode::Polling;
        state->line.UnitCount = 2;
        hooks.refreshSettingsScreen = [this] { ++screenRefreshes; };
        hooks.advanceProgress = [this] { ++progress; };
        hooks.endProgram = [this] { ++endings; };
        ex = std::make_unique<Exchanger>(*link, state->line);
        ops = std::make_unique<DataItemOps>(*ex, state->settings, state->edit, prompts, hooks);
        poll = std::make_unique<PollCycle>(*state, *ex, *ops, hooks);
        model = std::make_unique<SettingsModel>(state->settings, state->edit, state->UnitSpec, prompts);
        transfer = std::make_unique<SettingsTransfer>(*state, *ex, *ops, prompts, hooks);
    }
    // Applies an edit to the fixture's own tables and returns whether it was queued, unchanged or
    // refused.
    StoreResult store(int unit, int item, int pattern, int block, int16_t value) {
        return storeEdit(state->settings, state->edit, state->line, unit, item, pattern, block, value);
    }
    // Ticks until no write is pending (at most n ticks).
    void tickUntilSent(int n = 12) {
        // Stops early once Pending clears; it does not check that the write actually went, so
        // callers check that themselves.
        for (int i = 0; i < n && state->edit.Pending; ++i) runTask(poll->step());
    }
    QList<QByteArray> writesSent(qsizetype from = 0) const {
        QList<QByteArray> out;
        for (qsizetype i = from; i < peer->requests.size(); ++i)
            if (peer->requests[i].size() > 3 && peer->requests[i][3] != ' ') out << peer->requests[i];
        return out;
    }
};

}  // namespace zr750::test
