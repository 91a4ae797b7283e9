#pragma once
// Bulk send and receive of all settings of one unit, run from the poll tick in transfer service.

#include "link/DataItems.h"
#include "state/AppState.h"

#include <QString>

namespace zr750 {

class Prompts;

// A refusal in the pattern phase of a send ends the program: what was half written into the unit's
// programs must not be run by an operator who believes the send worked.
extern const QString kPatternRefusedText;
QString sendFailuresText(int count);
QString receiveFailuresText(int count);
// Our own words for a send stopped part-way: the unit now holds part of the new settings.
QString sendAbortedText(int sent, int total);

struct TransferResult {
    int failed = 0;  // items that got no ACK (service sequences and untried items not counted)
    int done = 0;    // items tried (sent or read), whatever the answer
    bool aborted = false;
    bool programEnded = false;  // a refusal in the pattern phase of a send
};

// What a job did, reported when it has ended.
struct JobReport {
    LineJob job = LineJob::None;
    int unit = 0;             // the unit read, received or sent; a copy's source
    int dest = -1;            // a copy's destination
    TransferResult received;  // start-up read, unit read, receive, the copy's read of its source
    TransferResult sent;      // send, the copy's send
    bool sentAny = false;     // a copy got as far as sending
    bool rangeError = false;  // a copy's destination outside 0–31
    bool aborted = false;
    bool programEnded = false;
};

class SettingsTransfer {
public:
    SettingsTransfer(AppState &state, Exchanger &ex, DataItemOps &ops, Prompts &prompts, LinkHooks &hooks)
        : state_(state), ex_(ex), ops_(ops), prompts_(prompts), hooks_(hooks) {}

    // SetTRsend: the four phases for the unit, in order; each stops at an abort.
    Task<TransferResult> send(int unit);
    // SetTRecive: the four read groups with the sweeps between them; sets the unit's read bit when the
    // line is open (also after an abort or failures).
    Task<TransferResult> receive(int unit);

    Task<void> PtnSend(int unit, TransferResult &r);
    Task<void> BlkSend(int unit, TransferResult &r);
    Task<void> OTRSend(int unit, TransferResult &r);
    Task<void> FIXSend(int unit, TransferResult &r);

    // Settings items a whole send writes (service sequences not counted).
    static int sendItemCount();
    // While a send runs: the items written so far.
    bool sending() const { return sending_; }
    int sentSoFar() const { return sent_; }

private:
    bool aborted() const { return lineAborting(state_.line); }
    void progress() {
        if (hooks_.advanceProgress) hooks_.advanceProgress();
    }
    // One send slot: abort check, the write, progress. False when the phase must end.
    Task<bool> sendSlot(int unit, uint16_t code, TransferResult &r, bool withService = false);
    Task<int16_t> writeItem(int unit, uint16_t code);

    AppState &state_;
    Exchanger &ex_;
    DataItemOps &ops_;
    Prompts &prompts_;
    LinkHooks &hooks_;
    bool sending_ = false;
    int sent_ = 0;
};

}  // namespace zr750
