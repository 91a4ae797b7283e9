/*
 * Coroutines that read monitored values and settings items from the units through the exchange
 * layer and store them in the line and settings state. readAllMonitored sweeps PollItemList over
 * all units; readAllSettings runs the four settings groups through readGroups, with monitor sweeps
 * between them when pollMode is non-zero, and marks a unit read only if every item answered and
 * nothing aborted. singlePendingWrite sends the one pending edit, after serviceSequence when it
 * needs one, and settles the record by the reply class. aborted and progress are checked item by
 * item, so a stop takes effect at the next item.
 */
#include "link/DataItems.h"

#include "platform/Prompts.h"

#include <algorithm>

namespace zr750 {

const QString kWriteRefusedText = QStringLiteral("無効な操作又は設定範囲外です。\r\n設定モードになっていませんか？ ");

// Code 0x88 also drives PidReloadState: 0 goes to 1 when bit 0x04 is set, 1 goes to 2 when it
// clears, so values 0x04 then 0x00 take it 0→1→2.
void DataItemOps::storeMonitored(int unit, uint16_t code, int16_t value) {
    if (MonitorTableT::isMonitorCode(code)) {
        line_.MonitorTable(code, unit) = value;
        if (code == 0x88) {
            if (hooks_.statusChanged) hooks_.statusChanged(unit);
            auto &state = line_.PidReloadState.at(unit);
            const bool tuning = (value & 0x04) != 0;
            if (tuning && state == 0) state = 1;
            else if (!tuning && state == 1) state = 2;
        }
    } else if (code == 0x0C) {
        // Code 0x0C reaches the settings only while ManualMvSync for the unit is non-zero and the
        // transfer mode is TransferIdle; other codes from kParamCodes up are dropped.
        if (line_.ManualMvSync.at(unit) != 0 && transferMode(line_, edit_) == TransferIdle)
            settings_.param(0x0C, unit) = value;
    } else if (code < kParamCodes) {
        settings_.param(code, unit) = value;
    }
}

Task<void> DataItemOps::readAllMonitored() {
    if (!line_.LinkOpen) co_return;
    // A UnitCount of 0 still polls unit 0.
    const int count = std::clamp<int>(line_.UnitCount, 1, kMaxUnits);
    for (int u = 0; u < count; ++u) {
        for (uint16_t code : PollItemList) {
            // The end may have been confirmed, or a transfer aborted, since the last exchange.
            if (line_.ShutdownRequested == -1 || aborted()) co_return;
            const int16_t cls = co_await ex_.standardRead(u, code);
            if (cls == ReplyAck) storeMonitored(u, code, line_.LastValue);
            if (pollMode(line_) == 0) progress();
        }
        // Set only after the unit's whole list; an early return leaves its bit clear.
        line_.PolledMask |= unitBit(u);
    }
    if (hooks_.refreshMonitors) hooks_.refreshMonitors();
}

Task<void> DataItemOps::pidReread(int unit) {
    if (!line_.LinkOpen) co_return;
    for (uint16_t code = 0x02; code <= 0x06; ++code) {
        const int16_t cls = co_await ex_.standardRead(unit, code);
        if (cls == ReplyAck) settings_.param(code, unit) = line_.LastValue;
    }
    for (int b = 0; b < kBlocks; ++b)
        for (int f = 0; f < 5; ++f) {
            // Example: block 1, item 3 → 0x2103.
            const auto code = uint16_t(0x2000 + b * 0x100 + f);
            co_await ex_.settingsRead(unit, code, settings_.slot(unit, code));
        }
    if (hooks_.refreshMonitors) hooks_.refreshMonitors();
    if (hooks_.refreshSettingsBlocks) hooks_.refreshSettingsBlocks();
    edit_.RefreshAfterWrite = true;
}

// A non-ACK reply counts as unread; false tells the caller to stop.
Task<bool> DataItemOps::settingsItem(int unit, uint16_t code) {
    if (aborted()) co_return false;
    const int16_t cls = co_await ex_.settingsRead(unit, code, settings_.slot(unit, code));
    if (cls != ReplyAck) ++unread_;
    progress();
    co_return !aborted();
}

Task<void> DataItemOps::readStepsGroup(int unit) {
    if (!line_.LinkOpen) co_return;
    for (int p = 0; p < kPatterns; ++p) {
        // Monitors keep refreshing during the long steps read when pollMode is non-zero.
        if (pollMode(line_) != 0) co_await readAllMonitored();
        for (int s = 0; s < kSteps; ++s)
            for (int f = 0; f < 16; ++f) {
                const auto code =
                    f < 14 ? uint16_t(0x1000 + p * 0x100 + s * 0x10 + f) : uint16_t(0x7000 + p * 0x100 + (f - 14));
                const bool more = co_await settingsItem(unit, code);
                if (!more) co_return;
            }
    }
}

Task<void> DataItemOps::readBlocksGroup(int unit) {
    if (!line_.LinkOpen) co_return;
    for (int b = 0; b < kTsBlocks; ++b)
        for (size_t i = 0; i < BlockGroupCodes.size(); ++i) {
            // Blocks from kBlocks up read only BlockGroupCodes from index 15 on.
            if (b < kBlocks || i >= 15) {
                const bool more = co_await settingsItem(unit, uint16_t(BlockGroupCodes[i] + b * 0x100));
                if (!more) co_return;
            } else {
                // Blocks 10–15 hold time signals only; the bar still counts the place.
                progress();
                if (aborted()) co_return;
            }
        }
}

Task<void> DataItemOps::readOtherGroup(int unit) {
    if (!line_.LinkOpen) co_return;
    for (uint8_t code : OtherItems) {
        const bool more = co_await settingsItem(unit, code);
        if (!more) co_return;
    }
}

Task<void> DataItemOps::readFixGroup(int unit) {
    if (!line_.LinkOpen) co_return;
    for (uint8_t code : FixItems) {
        const bool more = co_await settingsItem(unit, code);
        if (!more) co_return;
    }
}

Task<void> DataItemOps::readAllSettings(int unit) {
    if (!line_.LinkOpen || !validUnit(unit)) co_return;
    // A unit already fully read is not read again.
    if (line_.SettingsReadMask & unitBit(unit)) co_return;
    resetUnread();
    co_await readGroups(unit);
    // Only a whole read counts: a stopped or partly silent one is read again when the unit is chosen.
    if (unread_ == 0 && !aborted()) {
        line_.SettingsReadMask |= unitBit(unit);
        line_.ReceivedMask |= unitBit(unit);
    }
}

Task<void> DataItemOps::readGroups(int unit) {
    // Once aborted, no further sweep or group starts.
    const auto between = [this]() -> Task<void> {
        if (pollMode(line_) != 0 && !aborted()) co_await readAllMonitored();
    };
    co_await readStepsGroup(unit);
    co_await between();
    if (!aborted()) co_await readBlocksGroup(unit);
    co_await between();
    if (!aborted()) co_await readOtherGroup(unit);
    co_await between();
    if (!aborted()) co_await readFixGroup(unit);
}

Task<void> DataItemOps::serviceSequence(int unit) {
    if (!line_.LinkOpen) co_return;
    auto &link = ex_.link();
    // CommError for the unit follows the outcomes: set by a failed opening exchange, cleared once
    // the revision read answers.
    link.ReplyWait(200);
    link.ClearInput();
    link.ClearOutput();
    auto &err = line_.CommError.at(unit);
    const int16_t opened = co_await ex_.exchange(unit, 'P', 0x0000, QByteArrayLiteral("7039"), false);
    err = opened == ReplyAck ? 0 : 1;
    const int16_t revision = co_await ex_.exchange(unit, 'a', 0x0030, {}, false);
    if (revision != ReplyAck) {
        err = 1;
        co_return;
    }
    err = 0;
    // When the decoded revision equals kServiceRevisionSkip, the two 'q' exchanges are left out.
    if (ex_.decodeLast() == int16_t(kServiceRevisionSkip)) co_return;
    co_await ex_.exchange(unit, 'q', 0xF7E8, QByteArrayLiteral("4904"), false);
    co_await ex_.exchange(unit, 'q', 0xF7EA, QByteArrayLiteral("FFFB"), false);
}

Task<void> DataItemOps::singlePendingWrite() {
    if (!line_.LinkOpen || !edit_.Pending || line_.ShutdownRequested == -1) co_return;
    // Copied before any await, since Pending may be replaced while this write is on the line.
    const PendingWrite rec = *edit_.Pending;
    if (hooks_.waitNotice) hooks_.waitNotice(true);
    if (rec.NeedsService) co_await serviceSequence(rec.Unit);
    const int16_t cls = co_await ex_.writeExchange(rec.Unit, rec.Code, rec.Value, WriteKind::Single);
    // Set for item 103 whatever the reply.
    if (rec.EditItemNo == 103) line_.ManualMvSync.at(rec.Unit) = -1;
    // A newer request may have replaced the record while this one was on the line: that one stays.
    const bool same = edit_.Pending && *edit_.Pending == rec;
    if (cls == ReplyAck) {
        if (same) edit_.Pending.reset();
        if (hooks_.waitNotice) hooks_.waitNotice(false);
        if (edit_.RefreshAfterWrite) {
            if (hooks_.refreshSettingsScreen) hooks_.refreshSettingsScreen();
            edit_.RefreshAfterWrite = false;
        }
    } else if (cls == ReplyNak) {
        if (same) edit_.Pending.reset();
        if (hooks_.waitNotice) hooks_.waitNotice(false);
        // The screen must not go on showing a value the unit does not hold.
        if (same && settings_.restoreRefused(rec) && hooks_.refreshSettingsScreen) hooks_.refreshSettingsScreen();
        prompts_.information(kWriteRefusedText);
    }
}

// Example: -5 → 0; zero and positive values pass unchanged.
int16_t negativeToZero(int16_t value) { return value < 0 ? int16_t(0) : value; }

}  // namespace zr750
