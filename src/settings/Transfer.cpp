/*
 * Moves a unit's settings over the line as coroutines. send() writes the pattern, block, other and
 * fixed groups in that order through writeItem, and receive() reads them back through the ops
 * object. Each write's reply class updates the unit's CommError flag, and a shared TransferResult
 * counts done, failed and aborted items, with progress() called once per place. A NAK during the
 * pattern stage ends the program; in the later stages it only counts as a failure.
 */
#include "settings/Transfer.h"

#include "platform/Prompts.h"

namespace zr750 {

using namespace Qt::StringLiterals;

const QString kPatternRefusedText = u"無効な操作又は設定範囲外です。"_s + u"\r\n"_s + u"モニタソフトを終了します。 "_s;

QString sendFailuresText(int count) { return u"送信できなかった設定値が %1 件あります。"_s.arg(count); }
QString receiveFailuresText(int count) { return u"読み取れなかった設定値が %1 件あります。"_s.arg(count); }
// The sent count fills %1 and the total fills %2, matching the order of the two arg calls.
QString sendAbortedText(int sent, int total) {
    return u"送信を中断しました。設定値 %2 件のうち %1 件を送信済みです。"_s.arg(sent).arg(total);
}

// Adds 16 codes per pattern step, every group code for each block below kBlocks, two places for
// each block from kBlocks up to kTsBlocks, and one per other and fixed item.
int SettingsTransfer::sendItemCount() {
    return kPatterns * kSteps * 16 + kBlocks * int(BlockGroupCodes.size()) + (kTsBlocks - kBlocks) * 2 +
           int(OtherItems.size()) + int(FixItems.size());
}

// A code with no slot is written as 0. ACK clears the unit's CommError and ESC or no reply sets
// it; any other class, NAK included, leaves it unchanged.
Task<int16_t> SettingsTransfer::writeItem(int unit, uint16_t code) {
    const int16_t *slot = state_.settings.slot(unit, code);
    const int16_t cls = co_await ex_.writeExchange(unit, code, slot ? *slot : int16_t(0), WriteKind::Bulk);
    if (cls == ReplyAck) state_.line.CommError[unit] = 0;
    else if (cls == ReplyEsc || cls == ReplyNone) state_.line.CommError[unit] = 1;
    co_return cls;
}

// The abort is checked before the service sequence and before counting, so done counts started
// writes, failed ones included. Returns false only on abort; a failed write lets the caller go on.
Task<bool> SettingsTransfer::sendSlot(int unit, uint16_t code, TransferResult &r, bool withService) {
    if (aborted()) {
        r.aborted = true;
        co_return false;
    }
    if (withService) co_await ops_.serviceSequence(unit);
    ++r.done;
    sent_ = r.done;
    const int16_t cls = co_await writeItem(unit, code);
    if (cls != ReplyAck) ++r.failed;
    progress();
    co_return true;
}

// Before each pattern a nonzero poll mode triggers readAllMonitored. For n 0–13 the code is
// 0x1000+p*0x100+s*0x10+n, e.g. p=1, s=2, n=3 gives 0x1123. For n 14 and 15 it is 0x7000+p*0x100
// plus 0 or 1, with no step part, so these two codes are written once per step.
Task<void> SettingsTransfer::PtnSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) co_return;
    for (int p = 0; p < kPatterns; ++p) {
        if (pollMode(state_.line) != 0) co_await ops_.readAllMonitored();
        for (int s = 0; s < kSteps; ++s)
            for (int n = 0; n < 16; ++n) {
                const auto code =
                    n < 14 ? uint16_t(0x1000 + p * 0x100 + s * 0x10 + n) : uint16_t(0x7000 + p * 0x100 + (n - 14));
                if (aborted()) {
                    r.aborted = true;
                    co_return;
                }
                ++r.done;
                sent_ = r.done;
                const int16_t cls = co_await writeItem(unit, code);
                if (cls == ReplyNak) {
                    // Nothing more goes on the line: the end comes after the message.
                    r.programEnded = true;
                    // ShutdownRequested is set before the message is shown, and endProgram runs
                    // only after it is dismissed.
                    state_.line.ShutdownRequested = -1;
                    prompts_.information(kPatternRefusedText);
                    if (hooks_.endProgram) hooks_.endProgram();
                    co_return;
                }
                if (cls != ReplyAck) ++r.failed;
                progress();
            }
    }
}

// Blocks below kBlocks send every group code; higher blocks send only the codes from index 15 on.
// Each code is offset by b*0x100, e.g. block 2, index 0 gives BlockGroupCodes[0]+0x200.
Task<void> SettingsTransfer::BlkSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) co_return;
    for (int b = 0; b < kTsBlocks; ++b)
        for (size_t i = 0; i < BlockGroupCodes.size(); ++i) {
            if (b < kBlocks || i >= 15) {
                const bool more = co_await sendSlot(unit, uint16_t(BlockGroupCodes[i] + b * 0x100), r);
                if (!more) co_return;
            } else {
                progress();  // blocks 10–15 hold time signals only; the bar still counts the place
            }
        }
}

Task<void> SettingsTransfer::OTRSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) co_return;
    for (uint8_t code : OtherItems) {
        const bool more = co_await sendSlot(unit, code, r);
        if (!more) co_return;
    }
}

Task<void> SettingsTransfer::FIXSend(int unit, TransferResult &r) {
    if (!state_.line.LinkOpen) co_return;
    for (size_t k = 0; k < FixItems.size(); ++k) {
        // The output upper limits are taken only after the service sequence.
        const bool service = k == 10 || k == 12;
        const bool more = co_await sendSlot(unit, FixItems[k], r, service);
        if (!more) co_return;
    }
}

// An invalid unit returns an empty result without touching sending_. A closed link makes every
// stage return at once, so the result stays all zero.
Task<TransferResult> SettingsTransfer::send(int unit) {
    TransferResult r;
    if (!validUnit(unit)) co_return r;
    sending_ = true;
    sent_ = 0;
    co_await PtnSend(unit, r);
    if (!r.aborted && !r.programEnded) co_await BlkSend(unit, r);
    if (!r.aborted && !r.programEnded) co_await OTRSend(unit, r);
    if (!r.aborted && !r.programEnded) co_await FIXSend(unit, r);
    sending_ = false;
    co_return r;
}

Task<TransferResult> SettingsTransfer::receive(int unit) {
    TransferResult r;
    if (!validUnit(unit)) co_return r;
    if (!state_.line.LinkOpen) co_return r;  // nothing was read: the unit is not marked as read
    ops_.resetUnread();
    co_await ops_.readGroups(unit);
    // Every group left unread counts as a failure. The unit is marked as read and received only
    // when nothing is unread and the read was not aborted.
    r.failed = ops_.unreadCount();
    r.aborted = ops_.aborted();
    if (r.failed == 0 && !r.aborted) {
        state_.line.SettingsReadMask |= unitBit(unit);
        state_.line.ReceivedMask |= unitBit(unit);
    }
    co_return r;
}

}  // namespace zr750
