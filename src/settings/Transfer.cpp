#include "settings/Transfer.h"

#include "platform/Prompts.h"

namespace zr750 {

using namespace Qt::StringLiterals;

const QString kPatternRefusedText = u"無効な操作又は設定範囲外です。"_s + u"\r\n"_s + u"モニタソフトを終了します。 "_s;

QString sendFailuresText(int count) { return u"送信できなかった設定値が %1 件あります。"_s.arg(count); }
QString receiveFailuresText(int count) { return u"読み取れなかった設定値が %1 件あります。"_s.arg(count); }

bool requestTransfer(AppState &state, int16_t mode, int unit) {
    auto &e = state.edit;
    if (bulkTransferRunning(e)) return false;
    if (mode != TransferSend && mode != TransferReceive && mode != TransferCopy) return false;
    if (unit < 0) unit = 0;
    if (!validUnit(unit)) return false;
    e.TransferUnit = int16_t(unit);
    state.line.PollMode = 7;
    e.TransferMode = mode;
    return true;
}

void requestAbort(AppState &state) {
    if (bulkTransferRunning(state.edit)) state.edit.TransferMode = TransferAbort;
}

int16_t SettingsTransfer::writeItem(int unit, uint16_t code) {
    const int16_t *slot = state_.settings.slot(unit, code);
    const int16_t cls = ex_.writeExchange(unit, code, slot ? *slot : int16_t(0));
    if (cls == ReplyAck)
        state_.line.CommError[unit] = 0;
    else if (cls == ReplyEsc || cls == ReplyNone)
        state_.line.CommError[unit] = 1;
    return cls;
}

bool SettingsTransfer::sendSlot(int unit, uint16_t code, TransferResult &r, bool withService) {
    yield();
    if (aborted()) {
        r.aborted = true;
        return false;
    }
    if (withService) ops_.serviceSequence(unit);
    if (writeItem(unit, code) != ReplyAck) ++r.failed;
    progress();
    return true;
}

void SettingsTransfer::PtnSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) return;
    for (int p = 0; p < kPatterns; ++p) {
        if (state_.line.PollMode != 0) ops_.readAllMonitored();
        for (int s = 0; s < kSteps; ++s)
            for (int n = 0; n < 16; ++n) {
                const auto code = n < 14 ? uint16_t(0x1000 + p * 0x100 + s * 0x10 + n)
                                         : uint16_t(0x7000 + p * 0x100 + (n - 14));
                yield();
                if (aborted()) {
                    r.aborted = true;
                    return;
                }
                const int16_t cls = writeItem(unit, code);
                if (cls == ReplyNak) {
                    // Nothing more goes on the line: the end comes after the message.
                    r.programEnded = true;
                    state_.line.ShutdownRequested = -1;
                    state_.edit.TransferMode = TransferAbort;
                    prompts_.information(kPatternRefusedText);
                    if (hooks_.endProgram) hooks_.endProgram();
                    return;
                }
                if (cls != ReplyAck) ++r.failed;
                progress();
            }
    }
}

void SettingsTransfer::BlkSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) return;
    for (int b = 0; b < kTsBlocks; ++b)
        for (size_t i = 0; i < BlockGroupCodes.size(); ++i) {
            if (b < kBlocks || i >= 15) {
                if (!sendSlot(unit, uint16_t(BlockGroupCodes[i] + b * 0x100), r)) return;
            } else {
                progress();  // blocks 10–15 hold time signals only; the bar still counts the place
            }
        }
}

void SettingsTransfer::OTRSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) return;
    for (uint8_t code : OtherItems)
        if (!sendSlot(unit, code, r)) return;
}

void SettingsTransfer::FIXSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) return;
    for (size_t k = 0; k < FixItems.size(); ++k) {
        // The output upper limits are taken only after the service sequence.
        const bool service = k == 10 || k == 12;
        if (!sendSlot(unit, FixItems[k], r, service)) return;
    }
}

TransferResult SettingsTransfer::send(int unit) {
    TransferResult r;
    if (!validUnit(unit)) return r;
    PtnSend(unit, r);
    if (!r.aborted && !r.programEnded) BlkSend(unit, r);
    if (!r.aborted && !r.programEnded) OTRSend(unit, r);
    if (!r.aborted && !r.programEnded) FIXSend(unit, r);
    return r;
}

TransferResult SettingsTransfer::receive(int unit) {
    TransferResult r;
    if (!validUnit(unit)) return r;
    if (!state_.line.LinkOpen) return r;  // nothing was read: the unit is not marked as read
    ops_.resetUnread();
    ops_.readGroups(unit);
    r.failed = ops_.unreadCount();
    r.aborted = ops_.aborted();
    state_.line.SettingsReadMask |= unitBit(unit);
    return r;
}

}  // namespace zr750
