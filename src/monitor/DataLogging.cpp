#include "monitor/DataLogging.h"

#include "controls/UpDown.h"
#include "link/DataItems.h"
#include "monitor/HistoryFile.h"
#include "monitor/MainDisp.h"
#include "platform/BasicFormat.h"
#include "platform/Choosers.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "state/Messages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zr750 {

namespace {
constexpr int kSvCode = 0x83;
constexpr int kPvCode = 0x80;
constexpr int kRecActive = 134, kRecNaming = 135, kRecInterval = 136;
}  // namespace

QByteArray logHeader(const UnitNameTable &names) {
    QStringList second{QStringLiteral("日付"), QStringLiteral("保存時間")};
    for (int n = 0; n < kMaxUnits; ++n)
        second << names[n].Name + QStringLiteral("SV") << names[n].Name + QStringLiteral("PV");
    return quotedLine({QStringLiteral("ZR-750 制御入力値(PV)ﾃﾞｰﾀ")}) + quotedLine(second);
}

QByteArray logRow(const QDateTime &t, const AppState &st) {
    QStringList f{shortDate(t.date()), fmt::dateTime(t, QStringLiteral("h:n:s AM/PM"))};
    for (int n = 0; n < kMaxUnits; ++n) {
        if (st.line.CommError[n] != 0) {
            f << QString() << QString();
            continue;
        }
        f << FormatValue(4, st.line.MonitorTable(kSvCode, n), n, st.UnitSpec, st.settings)
          << FormatValue(4, st.line.MonitorTable(kPvCode, n), n, st.UnitSpec, st.settings);
    }
    return quotedLine(f);
}

QString defaultLogName(const QString &home, const QDateTime &t) {
    return QDir(home).filePath(QStringLiteral("Logging/") + fmt::dateTime(t, QStringLiteral("yymmdd_")) +
                               fmt::dateTime(t, QStringLiteral("hhmm")) + QStringLiteral(".csv"));
}

bool acceptableLogTarget(const QString &path, const QString &home, const QString &historyFile) {
    if (path.isEmpty()) return false;
    const QFileInfo target(path);
    // Rows never follow a link, so a link could take no row.
    if (target.isSymLink() || (target.exists() && !target.isFile())) return false;
    return !isOwnFile(path, home, historyFile);
}

bool appendWhole(QFile &f, const QByteArray &bytes) {
    // Unbuffered, so a failing write is seen here and not later at close.
    if (!f.isOpen() && !f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const qint64 before = f.size();
    if (f.write(bytes) == bytes.size() && f.flush()) {
        f.close();
        return true;
    }
    f.resize(before);
    f.close();
    return false;
}

LogWrite appendLogRow(const QString &path, const QByteArray &header, const QByteArray &row, const QList<FileId> &own) {
    const OpenRules rules{false, own};
    QFile f;
    OpenResult opened = openChecked(f, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly, rules);
    // Deleted, or its folder made anew: only a new file, so nothing put there meanwhile is taken.
    if (opened == OpenResult::Missing)
        opened = openChecked(f, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly, rules);
    switch (opened) {
    case OpenResult::Opened: break;
    case OpenResult::Link:
    case OpenResult::NotRegular:
    case OpenResult::Refused: return LogWrite::Refused;
    default: return LogWrite::Failed;
    }
    const bool headerFirst = f.size() == 0;
    if (!appendWhole(f, headerFirst ? header + row : row)) return LogWrite::Failed;
    return headerFirst ? LogWrite::HeaderWritten : LogWrite::Written;
}

frmLogitv::frmLogitv(QWidget *parent) : QGroupBox(QStringLiteral("ロギング時間間隔設定"), parent) {
    setObjectName(QStringLiteral("frmLogitv"));
    auto *lay = new QHBoxLayout(this);
    lblLogitv = new QLabel(QStringLiteral("1"), this);
    lblLogitv->setObjectName(QStringLiteral("lblLogitv"));
    lblLogitv->setFrameShape(QFrame::Panel);
    lblLogitv->setFrameShadow(QFrame::Sunken);
    lblLogitv->setMinimumWidth(50);
    lblLogitv->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updLogitv = new UpDown(this);
    updLogitv->setObjectName(QStringLiteral("updLogitv"));
    updLogitv->setRange(1, 1800);
    cmdLogitvOK = new QPushButton(QStringLiteral("OK"), this);
    cmdLogitvOK->setObjectName(QStringLiteral("cmdLogitvOK"));
    lay->addWidget(new QLabel(QStringLiteral("ロギング時間(秒)"), this));
    lay->addWidget(lblLogitv);
    lay->addWidget(updLogitv);
    lay->addSpacing(12);
    lay->addWidget(cmdLogitvOK);
    lay->addStretch();
    connect(updLogitv, &UpDown::valueChanged, lblLogitv, [this](int v) { lblLogitv->setNum(v); });
}

void frmLogitv::showInterval(int seconds) {
    const QSignalBlocker block(updLogitv);
    updLogitv->setValue(seconds);
    lblLogitv->setNum(updLogitv->value());
}

int frmLogitv::shownInterval() const { return int(fmt::Val(lblLogitv->text())); }

DataLogging::DataLogging(AppState &state, Services &services, MainDisp &main, QString home)
    : QObject(&main),
      s_(state),
      services_(services),
      m_(main),
      home_(std::move(home)),
      settingsWriter_(state.chart, state.logging, services.prompts) {
    frame = new frmLogitv(main.centralWidget());
    frame->hide();
    if (auto *lay = qobject_cast<QVBoxLayout *>(main.centralWidget()->layout())) {
        // Beside the communication settings, above the pages.
        const int at = lay->indexOf(main.frmCommInit);
        lay->insertWidget(at < 0 ? 0 : at + 1, frame);
    }
    tmrLogitv = new QTimer(this);
    tmrLogitv->setObjectName(QStringLiteral("tmrLogitv"));
    tmrLogitv->setInterval(200);
    connect(tmrLogitv, &QTimer::timeout, this, &DataLogging::tmrLogitv_Timer);

    // Until a file name is held, there is nothing to start.
    m_.mnulogin->setEnabled(false);
    for (QAction *a : {m_.mnuLognameS, m_.mnuLognameD, m_.mnuLogitv}) a->setEnabled(true);
    connect(m_.mnulogin, &QAction::triggered, this, &DataLogging::mnulogin_Click);
    connect(m_.mnuLognameD, &QAction::triggered, this, &DataLogging::mnuLognameD_Click);
    connect(m_.mnuLognameS, &QAction::triggered, this, [this] { mnuLognameS_Click(); });
    connect(m_.mnuLogitv, &QAction::triggered, this, &DataLogging::mnuLogitv_Click);
    connect(frame->cmdLogitvOK, &QPushButton::clicked, this, &DataLogging::cmdLogitvOK_Click);
}

void DataLogging::applySettings() {
    frame->showInterval(s_.logging.LogInterval);
    if (s_.logging.LogNamingDefault != 0) mnuLognameD_Click();
}

void DataLogging::resume() {
    if (s_.logging.LoggingActive == 0) return;
    if (s_.logging.LogNamingDefault != 0) {
        startLogging();
        return;
    }
    if (mnuLognameS_Click()) {
        startLogging();
        return;
    }
    // Otherwise the question would come back at every start.
    s_.logging.LoggingActive = 0;
    saveActive();
    services_.prompts.information(msg::kLogCancelled);
}

void DataLogging::mnuLognameD_Click() {
    m_.mnulogin->setEnabled(true);
    m_.mnuLognameS->setChecked(false);
    m_.mnuLognameD->setChecked(true);
    s_.logging.LogNamingDefault = 1;
    settingsWriter_.write(kRecNaming);
}

bool DataLogging::mnuLognameS_Click() {
    for (;;) {
        m_.mnuLognameD->setChecked(false);
        m_.mnuLognameS->setChecked(true);
        s_.logging.LogNamingDefault = 0;
        settingsWriter_.write(kRecNaming);
        const auto chosen =
            services_.choosers.saveFile({QStringLiteral("*.csv(csvファイル) (*.csv)"), QStringLiteral("csv"),
                                         QDir(home_).filePath(QStringLiteral("Logging"))});
        QDir::setCurrent(home_);
        if (!chosen) {
            fileName_.clear();
            m_.mnulogin->setEnabled(false);
            return false;
        }
        fileName_ = *chosen;
        m_.mnulogin->setEnabled(true);
        if (!QFileInfo::exists(fileName_) ||
            services_.prompts.question(msg::kLogOverwrite, QString(), PromptIcon::Exclamation))
            return true;
    }
}

void DataLogging::mnulogin_Click(bool checked) {
    if (checked) startLogging();
    else stopLogging();
}

void DataLogging::mnuLogitv_Click() { frame->show(); }

void DataLogging::cmdLogitvOK_Click() {
    s_.logging.LogInterval = int16_t(std::clamp(frame->shownInterval(), 1, 1800));
    settingsWriter_.write(kRecInterval);
    frame->hide();
}

bool DataLogging::startLogging() {
    m_.mnulogin->setChecked(true);
    const QDateTime now = services_.clock.now();
    if (m_.mnuLognameD->isChecked()) fileName_ = defaultLogName(home_, now);
    if (!acceptableLogTarget(fileName_, home_, s_.HistoryFilePath)) {
        startFailed();
        services_.prompts.information(msg::logTargetRefused(fileName_));
        return false;
    }
    // Zeros of tables never filled are no measurements: the first row waits for the poll.
    firstRowWaiting_ = !allUnitsPolled(s_.line);
    const QByteArray bytes = logHeader(s_.UnitNames) + (firstRowWaiting_ ? QByteArray() : logRow(now, s_));
    QFile f;
    const OpenResult opened = openChecked(f, fileName_, QIODevice::WriteOnly | QIODevice::Truncate,
                                          {false, ownFiles(home_, s_.HistoryFilePath)});
    const bool written = opened == OpenResult::Opened && f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (!written) {
        startFailed();
        const bool refused =
            opened == OpenResult::Link || opened == OpenResult::NotRegular || opened == OpenResult::Refused;
        services_.prompts.information(refused ? msg::logTargetRefused(fileName_) : msg::kInitWriteFailed);
        return false;
    }
    rowFailed_ = false;
    recreatedTold_ = false;
    s_.logging.LoggingActive = 1;
    schedule.start(now.toSecsSinceEpoch(), s_.logging.LogInterval);
    frame->hide();
    frame->showInterval(s_.logging.LogInterval);
    tmrLogitv->start();
    setRunningMenus(true);
    saveActive();
    return true;
}

void DataLogging::stopLogging() {
    m_.mnulogin->setChecked(false);
    tmrLogitv->stop();
    setRunningMenus(false);
    s_.logging.LoggingActive = 0;
    saveActive();
}

void DataLogging::startFailed() {
    m_.mnulogin->setChecked(false);
    tmrLogitv->stop();
    setRunningMenus(false);
    s_.logging.LoggingActive = 0;
    writeChartRecord(kRecActive, s_.chart, s_.logging);
}

void DataLogging::setRunningMenus(bool running) {
    m_.mnuLogname->menuAction()->setEnabled(!running);
    m_.mnuLogitv->setEnabled(!running);
}

void DataLogging::saveActive() {
    if (writeChartRecord(kRecActive, s_.chart, s_.logging)) return;
    if (rowFailed_) return;
    rowFailed_ = true;
    services_.prompts.information(msg::kInitWriteFailed);
}

void DataLogging::tmrLogitv_Timer() {
    if (s_.logging.LoggingActive == 0) return;
    const QDateTime now = services_.clock.now();
    if (firstRowWaiting_) {
        if (!allUnitsPolled(s_.line)) return;
        // The schedule starts with the first measured row.
        firstRowWaiting_ = false;
        schedule.start(now.toSecsSinceEpoch(), s_.logging.LogInterval);
    } else if (!schedule.tick(now.toSecsSinceEpoch())) {
        return;
    }
    writeRow(now);
}

void DataLogging::writeRow(const QDateTime &now) {
    const LogWrite result =
        appendLogRow(fileName_, logHeader(s_.UnitNames), logRow(now, s_), ownFiles(home_, s_.HistoryFilePath));
    if (result == LogWrite::Written || result == LogWrite::HeaderWritten) {
        rowFailed_ = false;
        if (result == LogWrite::Written || recreatedTold_) return;
        recreatedTold_ = true;
        services_.prompts.information(msg::logRecreated(fileName_));
        return;
    }
    if (rowFailed_) return;
    // The flag first: a tick that runs inside the message box's loop stays quiet.
    rowFailed_ = true;
    services_.prompts.information(result == LogWrite::Refused ? msg::logTargetRefused(fileName_)
                                                              : msg::kInitWriteFailed);
}

}  // namespace zr750
