#pragma once
// Live state of the units and of the line. Plain data, owned by the application object.

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstdint>

namespace zr750 {

constexpr int kMaxUnits = 32;
using UnitArray = std::array<int16_t, kMaxUnits>;

inline bool validUnit(int u) { return u >= 0 && u < kMaxUnits; }

constexpr std::array<uint16_t, 11> PollItemList = {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x0C, 0x3F};

// Nine per-unit tables, one per monitored code 0x80..0x88.
struct MonitorTableT {
    std::array<UnitArray, 9> values{};
    static bool isMonitorCode(int code) { return code >= 0x80 && code <= 0x88; }
    int16_t &operator()(int code, int unit) { return values.at(code - 0x80).at(unit); }
    int16_t operator()(int code, int unit) const { return values.at(code - 0x80).at(unit); }
};

// Reply classes of one exchange.
enum ReplyClassValue : int16_t { ReplyAck = 0, ReplyNone = 1, ReplyNak = 2, ReplyEsc = 3, ReplyOther = 4 };

struct ExchangeRecordT {
    QByteArray Lead;  // belongs to the link; never set by the program
    QByteArray Address;
    QByteArray SubAddress;
    QByteArray CommandType;
    QByteArray DataItem;
    QByteArray Data;
    int16_t FrameKind = 2;
};

// Who owns the line. Only the line engine changes it, by the named transitions of its table.
enum class LineMode : uint8_t { Starting, StartupRead, Polling, Transfer, Copy, Aborting, Ending };
// The job that owns the line outside polling.
enum class LineJob : uint8_t { None, StartupRead, UnitRead, Receive, Send, Copy };

struct LineState {
    MonitorTableT MonitorTable;
    UnitArray CommError{};
    UnitArray PidReloadState{};
    UnitArray ManualMvSync{};

    int16_t UnitCount = 1;
    bool LinkOpen = false;
    LineMode Mode = LineMode::Starting;
    LineJob Job = LineJob::None;
    int16_t JobUnit = 0;
    int16_t ShutdownRequested = 0;
    int16_t PollUnit = 0;
    int16_t PollItem = 0;
    int16_t StartupReadDone = 0;
    uint32_t SettingsReadMask = 0;
    // Units whose tables hold every setting as received from (or acknowledged by) the unit itself.
    uint32_t ReceivedMask = 0;
    // Bit n: unit n has had each of its 11 poll items tried once, answered or not.
    uint32_t PolledMask = 0;

    ExchangeRecordT ExchangeRecord;
    QByteArray LastReply;
    int16_t ReplyClass = ReplyNone;
    int16_t LastValue = 0;

    LineState() { ManualMvSync.fill(-1); }
};

inline uint32_t unitBit(int u) { return uint32_t(1) << u; }

// The poll's mode as the monitor knows it: 0 while starting, 7 while a transfer or copy owns the
// line, 1 otherwise.
inline int16_t pollMode(const LineState &l) {
    switch (l.Mode) {
    case LineMode::Starting:
    case LineMode::StartupRead: return 0;
    case LineMode::Transfer:
    case LineMode::Copy:
    case LineMode::Aborting: return l.Job == LineJob::UnitRead ? 1 : 7;
    default: return 1;
    }
}

// A receive, send or copy owns the line (also while it is being aborted).
inline bool bulkTransferRunning(const LineState &l) {
    return l.Job == LineJob::Receive || l.Job == LineJob::Send || l.Job == LineJob::Copy;
}

// The job in progress is to stop before its next exchange.
inline bool lineAborting(const LineState &l) { return l.Mode == LineMode::Aborting || l.ShutdownRequested == -1; }

// True once every connected unit has been polled: until then the tables hold no measured values.
inline bool allUnitsPolled(const LineState &line) {
    const int n = std::clamp<int>(line.UnitCount, 1, kMaxUnits);
    const uint32_t all = n == kMaxUnits ? 0xFFFFFFFFu : unitBit(n) - 1;
    return (line.PolledMask & all) == all;
}

}  // namespace zr750
