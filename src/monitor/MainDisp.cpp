/*
 * Builds the main window entirely in code and gives each menu, action and control an object name
 * equal to its member's name. Under the menus are a unit combo box and the communication settings
 * group, which stays hidden until the communication menu opens it. Below them are nested tabs: a
 * multi-unit tab holding the 32-unit page and an eight-unit detailed page with a four-range tab
 * strip, and a single-unit page. The pages are left empty here; the monitor pages create the
 * labels and frames whose captions NameSet and Tsnameset write. The window reads and writes the
 * shared AppState directly and reports outward through endConfirmed and unitCountChanged. Closing
 * by the frame or the end menu only asks and emits; the window itself closes only after
 * allowClose().
 */
#include "monitor/MainDisp.h"

#include "controls/CommControls.h"
#include "state/Messages.h"
#include "controls/UpDown.h"
#include "platform/Prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zr750 {

namespace {
// Adds the action and sets its object name from the Latin-1 name given, the same as the member it
// is stored in.
QAction *namedAction(QMenu *menu, const char *name, const QString &text) {
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
QMenu *namedMenu(QMenuBar *bar, const char *name, const QString &text) {
    QMenu *m = bar->addMenu(text);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}
}  // namespace

// Menus are built before the central widget, so every action pointer is set before any later code
// touches it.
MainDisp::MainDisp(AppState &state, Services &services, QWidget *parent)
    : QMainWindow(parent), state_(state), services_(services) {
    setObjectName(QStringLiteral("MainDisp"));
    setWindowTitle(QStringLiteral("ZR-750 モニタ"));
    buildMenus();

    auto *central = new QWidget(this);
    auto *outer = new QVBoxLayout(central);
    auto *top = new QHBoxLayout;
    auto *unitLabel = new QLabel(QStringLiteral("機器選択"), central);
    cmbName = new QComboBox(central);
    cmbName->setObjectName(QStringLiteral("cmbName"));
    cmbName->setMinimumWidth(200);
    cmbName->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(unitLabel);
    top->addWidget(cmbName);
    top->addStretch();
    outer->addLayout(top);

    buildCommGroup(central);
    outer->addWidget(frmCommInit);

    // SSTab1 holds SSTab2 (the 32-unit page and the detailed page) as its first tab and pageSingle
    // as its second. Widgets created without a parent here are reparented when added to a tab or
    // layout.
    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab2 = new QTabWidget;
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    pageAM32 = new QWidget;
    pageAM32->setObjectName(QStringLiteral("pageAM32"));
    auto *detailed = new QWidget;
    auto *detailedLay = new QVBoxLayout(detailed);
    TabStrip1 = new QTabBar(detailed);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // Four tabs of eight units each. In NameSet, tab index × 8 + frame gives the unit: tab 2,
    // frame 3 is unit 19.
    for (const char *t : {"0 ～ 7", "8 ～ 15", "16 ～ 23", "24 ～ 31"}) TabStrip1->addTab(QString::fromUtf8(t));
    pageAllMon = new QWidget(detailed);
    pageAllMon->setObjectName(QStringLiteral("pageAllMon"));
    detailedLay->addWidget(TabStrip1);
    detailedLay->addWidget(pageAllMon, 1);
    SSTab2->addTab(pageAM32, QStringLiteral("32ﾁｬﾝﾈﾙ画面"));
    SSTab2->addTab(detailed, QStringLiteral("8ﾁｬﾝﾈﾙ画面"));
    pageSingle = new QWidget;
    pageSingle->setObjectName(QStringLiteral("pageSingle"));
    SSTab1->addTab(SSTab2, QStringLiteral("多ﾁｬﾝﾈﾙ画面"));
    SSTab1->addTab(pageSingle, QStringLiteral("1ﾁｬﾝﾈﾙ画面"));
    outer->addWidget(SSTab1, 1);
    setCentralWidget(central);

    resize(1280, 800);
}

// Each menu and action is kept in a public member, so other code can enable and connect them. Only
// the end, window-state and communication actions are connected here.
void MainDisp::buildMenus() {
    QMenuBar *bar = menuBar();
    mnuFI = namedMenu(bar, "mnuFI", QStringLiteral("ﾌｧｲﾙ(&F)"));
    mnupsel = namedAction(mnuFI, "mnupsel", QStringLiteral("プリンタ選択(&S)"));
    mnuPrint = namedAction(mnuFI, "mnuPrint", QStringLiteral("印刷(&P)"));
    mnuFI->addSeparator();
    mnuEND = namedAction(mnuFI, "mnuEND", QStringLiteral("ﾓﾆﾀｿﾌﾄの終了(&E)"));

    mnuSET = namedMenu(bar, "mnuSET", QStringLiteral("設定(&S)"));
    mnuName = namedAction(mnuSET, "mnuName", QStringLiteral("機器名称登録(&N)"));
    mnuSetDisp = namedAction(mnuSET, "mnuSetDisp", QStringLiteral("設定操作(&S)"));

    mnuDisp = namedMenu(bar, "mnuDisp", QStringLiteral("画面(&D)"));
    mnuNom = namedAction(mnuDisp, "mnuNom", QStringLiteral("通常(&W)"));
    mnuMin = namedAction(mnuDisp, "mnuMin", QStringLiteral("最小(&N)"));
    mnuMax = namedAction(mnuDisp, "mnuMax", QStringLiteral("最大(&X)"));

    mnuUSE = namedMenu(bar, "mnuUSE", QStringLiteral("ﾕｰｻﾞｰ(&U)"));
    mnuLog = mnuUSE->addMenu(QStringLiteral("ﾛｷﾞﾝｸﾞ(&L)"));
    mnuLog->setObjectName(QStringLiteral("mnuLog"));
    mnulogin = namedAction(mnuLog, "mnulogin", QStringLiteral("ｽﾀｰﾄ(&S)"));
    mnulogin->setCheckable(true);
    mnuLogname = mnuLog->addMenu(QStringLiteral("ﾌｧｲﾙ名(&N)"));
    mnuLogname->setObjectName(QStringLiteral("mnuLogname"));
    mnuLognameS = namedAction(mnuLogname, "mnuLognameS", QStringLiteral("ファイル選択(&S)"));
    mnuLognameD = namedAction(mnuLogname, "mnuLognameD", QStringLiteral("デフォルト(&D)"));
    mnuLognameS->setCheckable(true);
    mnuLognameD->setCheckable(true);
    mnuLogitv = namedAction(mnuLog, "mnuLogitv", QStringLiteral("時間間隔(&T)"));
    mnuHyst = namedAction(mnuUSE, "mnuHyst", QStringLiteral("ｱﾗｰﾑﾋｽﾄﾘ(&A)"));
    mnuPassChg = namedAction(mnuUSE, "mnuPassChg", QStringLiteral("ﾊﾟｽﾜｰﾄﾞ登録(&P)"));
    mnuComm = namedAction(mnuUSE, "mnuComm", QStringLiteral("通信条件(&C)"));

    mnuHelp = namedMenu(bar, "mnuHelp", QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    mnuHelp2 = namedAction(mnuHelp, "mnuHelp2", QStringLiteral("ﾍﾙﾌﾟ(&M)"));
    mnuAbout = namedAction(mnuHelp, "mnuAbout", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));

    // Unavailable until the windows behind them are connected (and logging start until a file is named).
    for (QAction *a : {mnupsel, mnuPrint, mnuSetDisp, mnulogin, mnuLognameS, mnuLognameD, mnuLogitv, mnuHyst,
                       mnuPassChg, mnuHelp2, mnuAbout})
        a->setEnabled(false);

    // Ending is never done here. A Yes only emits endConfirmed, and whoever handles it must call
    // allowClose() before closing the window.
    connect(mnuEND, &QAction::triggered, this, [this] {
        if (confirmEnd()) emit endConfirmed();
    });
    connect(mnuNom, &QAction::triggered, this, [this] { setWindowState(Qt::WindowNoState); });
    connect(mnuMin, &QAction::triggered, this, [this] { setWindowState(Qt::WindowMinimized); });
    connect(mnuMax, &QAction::triggered, this, [this] { setWindowState(Qt::WindowMaximized); });
    connect(mnuComm, &QAction::triggered, this, &MainDisp::mnuComm_Click);
}

// CommControls::create makes the count label, up-down and combo boxes. Their pointers are copied
// into members, so mnuComm_Click can rebuild a CommControls from them later.
void MainDisp::buildCommGroup(QWidget *parent) {
    frmCommInit = new QGroupBox(QStringLiteral("通信初期条件設定"), parent);
    frmCommInit->setObjectName(QStringLiteral("frmCommInit"));
    auto *lay = new QHBoxLayout(frmCommInit);
    const CommControls comm = CommControls::create(frmCommInit);
    lblConectDev = comm.lblConectDev;
    updConectDev = comm.updConectDev;
    cmbPort = comm.cmbPort;
    cmbSpeed = comm.cmbSpeed;
    cmbRead = comm.cmbRead;
    cmdCommOK = new QPushButton(QStringLiteral("OK"), frmCommInit);
    cmdCommOK->setObjectName(QStringLiteral("cmdCommOK"));
    lay->addWidget(new QLabel(QStringLiteral("接続台数"), frmCommInit));
    lay->addWidget(lblConectDev);
    lay->addWidget(updConectDev);
    lay->addSpacing(12);
    lay->addWidget(new QLabel(QStringLiteral("通信ポート"), frmCommInit));
    lay->addWidget(cmbPort);
    lay->addSpacing(12);
    lay->addWidget(new QLabel(QStringLiteral("通信速度(bps)"), frmCommInit));
    lay->addWidget(cmbSpeed);
    lay->addSpacing(12);
    lay->addWidget(new QLabel(QStringLiteral("起動時読取"), frmCommInit));
    lay->addWidget(cmbRead);
    lay->addSpacing(12);
    lay->addWidget(cmdCommOK);
    lay->addStretch();
    frmCommInit->hide();
    connect(cmdCommOK, &QPushButton::clicked, this, &MainDisp::cmdCommOK_Click);
}

// -1 in every ManualMvSync entry makes unitView report syncManual for any unit found in manual
// mode.
void MainDisp::Form_Load() {
    state_.line.ManualMvSync.fill(-1);
    mnulogin->setChecked(false);
}

void MainDisp::NameSet() {
    // The size bounds allow for lists the monitor pages have not filled yet: an empty list writes
    // nothing.
    for (int u = 0; u < lblAM32ch.size() && u < 32; ++u) lblAM32ch[u]->setText(state_.UnitNames[u].Name);
    // currentIndex() is -1 when the strip has no tab. max() turns that into tab 0, which keeps
    // unit indexes from going negative.
    const int tab = std::max(0, TabStrip1->currentIndex());
    for (int j = 0; j < frmAllMon.size() && j < 8; ++j) frmAllMon[j]->setTitle(state_.UnitNames[tab * 8 + j].Name);
    const int keep = cmbName->currentIndex();
    // The blocker keeps clear() and addItem() from sending index-change signals while the list is
    // rebuilt.
    const QSignalBlocker block(cmbName);
    cmbName->clear();
    for (int u = 0; u < state_.line.UnitCount && u < 32; ++u) cmbName->addItem(state_.UnitNames[u].Name);
    // Keep the chosen unit; the first one when none was chosen yet.
    if (cmbName->count() > 0) cmbName->setCurrentIndex(std::clamp(keep, 0, cmbName->count() - 1));
}

void MainDisp::Tsnameset() {
    // No selection (-1) shows unit 0's time-signal names.
    const int u = std::clamp(cmbName->currentIndex(), 0, 31);
    for (int k = 0; k < lblSelts.size() && k < 8; ++k) lblSelts[k]->setText(state_.UnitNames[u].TsName[k]);
}

void MainDisp::mnuComm_Click() {
    // A copy is shown, with the unit count taken from the line rather than from the saved
    // settings.
    ConnectionSettings shown = state_.conn;
    shown.UnitCount = state_.line.UnitCount;
    CommControls{lblConectDev, updConectDev, cmbPort, cmbSpeed, cmbRead}.show(shown);
    frmCommInit->show();
}

void MainDisp::cmdCommOK_Click() {
    auto &c = state_.conn;
    // The comparison runs before the fields are overwritten. A changed port, speed or start-up
    // read only takes effect at the next start, hence the message.
    if (c.StartupRead != cmbRead->currentIndex() || c.PortIndex != cmbPort->currentIndex() ||
        c.SpeedIndex != cmbSpeed->currentIndex())
        services_.prompts.information(msg::kNextStart);
    // Text that is not a number gives toInt() 0, which the clamp turns into 1. Anything above 32
    // becomes 32.
    const int count = std::clamp(lblConectDev->text().toInt(), 1, 32);
    c.UnitCount = int16_t(count);
    // The unit count takes effect on the line at once, unlike the port, speed and start-up read.
    state_.line.UnitCount = int16_t(count);
    c.PortIndex = int16_t(cmbPort->currentIndex());
    c.SpeedIndex = int16_t(cmbSpeed->currentIndex());
    c.StartupRead = int16_t(cmbRead->currentIndex());
    // If the save fails, the in-memory values are already changed, but the group stays open and
    // neither NameSet nor unitCountChanged runs.
    if (!saveConnectionSettings(c)) {
        services_.prompts.information(msg::kInitWriteFailed);
        return;
    }
    // NameSet rebuilds the combo box for the new count before listeners hear of it.
    NameSet();
    frmCommInit->hide();
    emit unitCountChanged();
}

bool MainDisp::confirmEnd() {
    return services_.prompts.question(msg::kEndQuestion, msg::kEndTitle, PromptIcon::Question);
}

void MainDisp::closeEvent(QCloseEvent *e) {
    // Set by allowClose(). Without it every close is ignored and turned into the end question.
    if (closing_) {
        e->accept();
        return;
    }
    e->ignore();
    if (confirmEnd()) emit endConfirmed();
}

}  // namespace zr750
