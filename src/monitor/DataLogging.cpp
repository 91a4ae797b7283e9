/*
 * Runs the logging menu. The operator chooses default or picked file naming, sets the interval in
 * a frame that stays hidden until asked for, and starts or stops logging. Each choice is stored as
 * a settings record through settingsWriter_. While logging runs, a 200 ms timer passes the clock's
 * time to LogWriter::tick. startLogging, stopLogging and startFailed keep these in step: the menu
 * check, the timer, the writer, LoggingActive and the stored record. resume repeats a start at
 * launch when LoggingActive was saved as on.
 */
#include "monitor/DataLogging.h"

#include "controls/UpDown.h"
#include "monitor/MainDisp.h"
#include "platform/BasicFormat.h"
#include "platform/Choosers.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "state/Messages.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zr750 {

namespace {
// These are the record identifiers given to the settings writers for the active flag, the naming
// mode and the interval.
constexpr int kRecActive = 134, kRecNaming = 135, kRecInterval = 136;
}  // namespace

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
    // The label mirrors the up-down control, and shownInterval reads the label, so the label's
    // text is the value that OK stores.
    connect(updLogitv, &UpDown::valueChanged, lblLogitv, [this](int v) { lblLogitv->setNum(v); });
}

void frmLogitv::showInterval(int seconds) {
    // The blocker keeps valueChanged from firing. The label is then set from the control's own
    // value rather than from seconds, so both show what the control accepted.
    const QSignalBlocker block(updLogitv);
    updLogitv->setValue(seconds);
    lblLogitv->setNum(updLogitv->value());
}

// fmt::Val parses the label text, and cmdLogitvOK_Click clamps the result to 1..1800.
int frmLogitv::shownInterval() const { return int(fmt::Val(lblLogitv->text())); }

DataLogging::DataLogging(AppState &state, Services &services, MainDisp &main, QString home)
    : QObject(&main),
      writer(state, services.prompts, home),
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
        // The frame goes after frmCommInit. If frmCommInit is not in the layout, indexOf gives -1
        // and the frame goes first.
        lay->insertWidget(at < 0 ? 0 : at + 1, frame);
    }
    tmrLogitv = new QTimer(this);
    tmrLogitv->setObjectName(QStringLiteral("tmrLogitv"));
    tmrLogitv->setInterval(200);
    connect(tmrLogitv, &QTimer::timeout, this, &DataLogging::tmrLogitv_Timer);

    // Until a file name is held, there is nothing to start.
    m_.mnulogin->setEnabled(false);
    // Naming and interval stay available, so the operator can choose a file name first.
    for (QAction *a : {m_.mnuLognameS, m_.mnuLognameD, m_.mnuLogitv}) a->setEnabled(true);
    connect(m_.mnulogin, &QAction::triggered, this, &DataLogging::mnulogin_Click);
    connect(m_.mnuLognameD, &QAction::triggered, this, &DataLogging::mnuLognameD_Click);
    connect(m_.mnuLognameS, &QAction::triggered, this, [this] { mnuLognameS_Click(); });
    connect(m_.mnuLogitv, &QAction::triggered, this, &DataLogging::mnuLogitv_Click);
    connect(frame->cmdLogitvOK, &QPushButton::clicked, this, &DataLogging::cmdLogitvOK_Click);
}

void DataLogging::applySettings() {
    // The naming record is restored by running the click handler. This also enables start and
    // writes the record back. When LogNamingDefault is 0, start stays disabled until a file is
    // chosen.
    frame->showInterval(s_.logging.LogInterval);
    if (s_.logging.LogNamingDefault != 0) mnuLognameD_Click();
}

void DataLogging::resume() {
    if (s_.logging.LoggingActive == 0) return;
    // With default naming, the name is made from the clock at start, so no dialog is needed.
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

// Default naming enables start at once, because startLogging builds the file name from the current
// time.
void DataLogging::mnuLognameD_Click() {
    m_.mnulogin->setEnabled(true);
    m_.mnuLognameS->setChecked(false);
    m_.mnuLognameD->setChecked(true);
    s_.logging.LogNamingDefault = 1;
    settingsWriter_.write(kRecNaming);
}

// The loop shows the save dialog again until the operator picks a new file or agrees to overwrite
// one. For example, if an existing file is chosen and the answer is no, the dialog opens again.
// Cancelling clears the name, disables start and returns false.
bool DataLogging::mnuLognameS_Click() {
    for (;;) {
        m_.mnuLognameD->setChecked(false);
        m_.mnuLognameS->setChecked(true);
        s_.logging.LogNamingDefault = 0;
        settingsWriter_.write(kRecNaming);
        const auto chosen =
            services_.choosers.saveFile({QStringLiteral("*.csv(csvファイル) (*.csv)"), QStringLiteral("csv"),
                                         QDir(home_).filePath(QStringLiteral("Logging"))});
        // The working directory is set back to home_ whatever the dialog left it at.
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
    // checked is the action's new check state, so one menu item both starts and stops logging.
    if (checked) startLogging();
    else stopLogging();
}

void DataLogging::mnuLogitv_Click() { frame->show(); }

void DataLogging::cmdLogitvOK_Click() {
    // A label reading 0 is stored as 1, and 2000 is stored as 1800. Either limit fits int16_t.
    s_.logging.LogInterval = int16_t(std::clamp(frame->shownInterval(), 1, 1800));
    settingsWriter_.write(kRecInterval);
    frame->hide();
}

bool DataLogging::startLogging() {
    m_.mnulogin->setChecked(true);
    const QDateTime now = services_.clock.now();
    // Only default naming replaces the name here; a chosen name stays as picked.
    if (m_.mnuLognameD->isChecked()) fileName_ = defaultLogName(home_, now);
    const LogStart started = writer.start(fileName_, now, s_.logging.LogInterval);
    if (started != LogStart::Started) {
        // On failure, Refused names the file in its message; any other result shows the
        // initialisation-write message.
        startFailed();
        services_.prompts.information(started == LogStart::Refused ? msg::logTargetRefused(fileName_)
                                                                   : msg::kInitWriteFailed);
        return false;
    }
    s_.logging.LoggingActive = 1;
    // The frame is hidden and reset to the stored interval, so an edit that was never confirmed
    // with OK is dropped.
    frame->hide();
    frame->showInterval(s_.logging.LogInterval);
    tmrLogitv->start();
    // The naming submenu and the interval item stay disabled while running, so the file and the
    // interval cannot change during a run.
    setRunningMenus(true);
    saveActive();
    return true;
}

void DataLogging::stopLogging() {
    m_.mnulogin->setChecked(false);
    tmrLogitv->stop();
    writer.stop();
    setRunningMenus(false);
    s_.logging.LoggingActive = 0;
    saveActive();
}

void DataLogging::startFailed() {
    m_.mnulogin->setChecked(false);
    tmrLogitv->stop();
    writer.stop();
    setRunningMenus(false);
    s_.logging.LoggingActive = 0;
    // Unlike saveActive, a failed record write here is not reported, since the caller shows its
    // own message next.
    writeChartRecord(kRecActive, s_.chart, s_.logging);
}

void DataLogging::setRunningMenus(bool running) {
    // The naming submenu is disabled through its menuAction, which greys out the whole submenu.
    m_.mnuLogname->menuAction()->setEnabled(!running);
    m_.mnuLogitv->setEnabled(!running);
}

void DataLogging::saveActive() {
    if (!writeChartRecord(kRecActive, s_.chart, s_.logging)) writer.reportFailure(msg::kInitWriteFailed);
}

void DataLogging::tmrLogitv_Timer() {
    // tick gets the current time at each 200 ms timeout. The logging interval was given to the
    // writer at start.
    if (s_.logging.LoggingActive == 0) return;
    writer.tick(services_.clock.now());
}

}  // namespace zr750
