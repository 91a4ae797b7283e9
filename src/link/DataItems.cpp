#include "link/DataItems.h"

#include "platform/Prompts.h"

#include <algorithm>

namespace zr750 {

const QString kWriteRefusedText =
    QStringLiteral("無効な操作又は設定範囲外です。\r\n設定モードになっていませんか？ ");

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
        if (line_.ManualMvSync.at(unit) != 0 && edit_.TransferMode == TransferIdle)
            settings_.param(0x0C, unit) = value;
    } else if (code < kParamCodes) {
        settings_.param(code, unit) = value;
    }
}

void DataItemOps::readAllMonitored() {
    if (!line_.LinkOpen) return;
    const int count = std::clamp<int>(line_.UnitCount, 1, kMaxUnits);
    for (int u = 0; u < count; ++u) {
        for (uint16_t code : PollItemList) {
            if (line_.ShutdownRequested == -1) return;
            yield();
            // The end may have been confirmed, or a transfer aborted, while events ran.
            if (line_.ShutdownRequested == -1 || aborted()) return;
            if (ex_.standardRead(u, code) == ReplyAck) storeMonitored(u, code, line_.LastValue);
            if (line_.PollMode == 0) progress();
        }
    }
    if (hooks_.refreshMonitors) hooks_.refreshMonitors();
}

void DataItemOps::pidReread(int unit) {
    if (!line_.LinkOpen) return;
    for (uint16_t code = 0x02; code <= 0x06; ++code)
        if (ex_.standardRead(unit, code) == ReplyAck) settings_.param(code, unit) = line_.LastValue;
    for (int b = 0; b < kBlocks; ++b)
        for (int f = 0; f < 5; ++f) {
            const auto code = uint16_t(0x2000 + b * 0x100 + f);
            ex_.settingsRead(unit, code, settings_.slot(unit, code));
        }
    if (hooks_.refreshMonitors) hooks_.refreshMonitors();
    if (hooks_.refreshSettingsBlocks) hooks_.refreshSettingsBlocks();
    edit_.RefreshAfterWrite = true;
}

bool DataItemOps::settingsItem(int unit, uint16_t code) {
    yield();
    if (ex_.settingsRead(unit, code, settings_.slot(unit, code)) != ReplyAck) ++unread_;
    progress();
    return !aborted();
}

void DataItemOps::readStepsGroup(int unit) {
    if (!line_.LinkOpen) return;
    for (int p = 0; p < kPatterns; ++p) {
        if (line_.PollMode != 0) readAllMonitored();
        for (int s = 0; s < kSteps; ++s)
            for (int f = 0; f < 16; ++f) {
                const auto code = f < 14 ? uint16_t(0x1000 + p * 0x100 + s * 0x10 + f)
                                         : uint16_t(0x7000 + p * 0x100 + (f - 14));
                if (!settingsItem(unit, code)) return;
            }
    }
}

void DataItemOps::readBlocksGroup(int unit) {
    if (!line_.LinkOpen) return;
    for (int b = 0; b < kTsBlocks; ++b)
        for (size_t i = 0; i < BlockGroupCodes.size(); ++i) {
            if (b < kBlocks || i >= 15) {
                if (!settingsItem(unit, uint16_t(BlockGroupCodes[i] + b * 0x100))) return;
            } else {
                // Blocks 10–15 hold time signals only; the bar still counts the place.
                progress();
                if (aborted()) return;
            }
        }
}

void DataItemOps::readOtherGroup(int unit) {
    if (!line_.LinkOpen) return;
    for (uint8_t code : OtherItems)
        if (!settingsItem(unit, code)) return;
}

void DataItemOps::readFixGroup(int unit) {
    if (!line_.LinkOpen) return;
    for (uint8_t code : FixItems)
        if (!settingsItem(unit, code)) return;
}

void DataItemOps::readAllSettings(int unit) {
    if (!line_.LinkOpen || !validUnit(unit)) return;
    if (line_.SettingsReadMask & unitBit(unit)) return;
    const bool window = unit != 0;
    if (window && hooks_.waitWindow) hooks_.waitWindow(true);
    readGroups(unit);
    if (window && hooks_.waitWindow) hooks_.waitWindow(false);
    line_.SettingsReadMask |= unitBit(unit);
}

void DataItemOps::readGroups(int unit) {
    // Once aborted, no further sweep or group starts.
    const auto between = [this] {
        if (line_.PollMode != 0 && !aborted()) readAllMonitored();
    };
    readStepsGroup(unit);
    between();
    if (!aborted()) readBlocksGroup(unit);
    between();
    if (!aborted()) readOtherGroup(unit);
    between();
    if (!aborted()) readFixGroup(unit);
}

void DataItemOps::serviceSequence(int unit) {
    if (!line_.LinkOpen) return;
    auto &link = ex_.link();
    link.ReplyWait(200);
    link.ClearInput();
    link.ClearOutput();
    auto &err = line_.CommError.at(unit);
    err = ex_.exchange(unit, 'P', 0x0000, QByteArrayLiteral("7039"), false) == ReplyAck ? 0 : 1;
    if (ex_.exchange(unit, 'a', 0x0030, {}, false) != ReplyAck) {
        err = 1;
        return;
    }
    err = 0;
    if (ex_.decodeLast() == int16_t(kServiceRevisionSkip)) return;
    ex_.exchange(unit, 'q', 0xF7E8, QByteArrayLiteral("4904"), false);
    ex_.exchange(unit, 'q', 0xF7EA, QByteArrayLiteral("FFFB"), false);
}

void DataItemOps::singlePendingWrite() {
    if (!line_.LinkOpen) return;
    if (!edit_.Pending) {
        if (edit_.TransferMode == TransferWrite) edit_.TransferMode = TransferIdle;
        return;
    }
    if (hooks_.waitNotice) hooks_.waitNotice(true);
    yield();
    // A newer request may have replaced the record, or a command dropped it, while events ran.
    if (!edit_.Pending || line_.ShutdownRequested == -1) {
        if (!edit_.Pending && edit_.TransferMode == TransferWrite) edit_.TransferMode = TransferIdle;
        if (hooks_.waitNotice) hooks_.waitNotice(false);
        return;
    }
    const PendingWrite rec = *edit_.Pending;
    if (rec.NeedsService) serviceSequence(rec.Unit);
    const int16_t cls = ex_.writeExchange(rec.Unit, rec.Code, rec.Value);
    if (rec.EditItemNo == 103) line_.ManualMvSync.at(rec.Unit) = -1;
    if (cls == ReplyAck) {
        edit_.Pending.reset();
        if (edit_.TransferMode == TransferWrite) edit_.TransferMode = TransferIdle;
        if (hooks_.waitNotice) hooks_.waitNotice(false);
        if (edit_.RefreshAfterWrite) {
            if (hooks_.refreshSettingsScreen) hooks_.refreshSettingsScreen();
            edit_.RefreshAfterWrite = false;
        }
    } else if (cls == ReplyNak) {
        edit_.Pending.reset();
        if (edit_.TransferMode == TransferWrite) edit_.TransferMode = TransferIdle;
        if (hooks_.waitNotice) hooks_.waitNotice(false);
        // The screen must not go on showing a value the unit does not hold.
        if (settings_.restoreRefused(rec) && hooks_.refreshSettingsScreen) hooks_.refreshSettingsScreen();
        prompts_.information(kWriteRefusedText);
    }
}

int16_t negativeToZero(int16_t value) { return value < 0 ? int16_t(0) : value; }

}  // namespace zr750
