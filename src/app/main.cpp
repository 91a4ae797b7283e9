// zr750-monitor: watches and sets ZR-750 controllers on one serial line.

#include "app/Application.h"
#include "app/AppHome.h"
#include "app/ProgramWindows.h"
#include "platform/Choosers.h"
#include "platform/Clock.h"
#include "platform/Printers.h"
#include "platform/Prompts.h"
#include "platform/QtTranslation.h"
#include "platform/UnixSignals.h"
#include "Version.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <cstdio>
#include <cstring>

namespace {

// Printed as it stands by --help.
const char kHelp[] =
    "Usage: zr750-monitor [--home DIR]\n"
    "\n"
    "Watches and sets up to 32 ZR-750 program temperature controllers on one serial line.\n"
    "\n"
    "  --home DIR       application folder: data files ZR7*.DAT and the folders Logging,\n"
    "                   History and Setdata live here (created when missing)\n"
    "  --version        the version of the program\n"
    "  --help           this text\n"
    "\n"
    "Environment:\n"
    "  ZR750_HOME       application folder when --home is not given; otherwise the folder of\n"
    "                   the executable if writable and not under /usr, else\n"
    "                   ~/.local/share/zr750-monitor\n"
    "  ZR750_COM1..8    device of the ports COM1..COM8 (e.g. ZR750_COM1=/dev/ttyUSB0); without\n"
    "                   it /dev/ttyUSB<n-1> if present, else /dev/ttyS<n-1>. The value 'sim'\n"
    "                   runs the built-in simulated line\n"
    "  ZR750_SIM        options of the simulated line, as zr750-sim takes them, e.g.\n"
    "                   \"--units 0-7 --scenario demo --speed 30\"\n";

// A set QT_QPA_PLATFORM, such as offscreen, counts as a display even without DISPLAY or
// WAYLAND_DISPLAY.
bool haveDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty()) return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

}  // namespace

// Options are parsed before QApplication exists, so --help and --version work without a display.
int main(int argc, char **argv) {
    QString homeArg;
    // Arguments are handled in order. The first --help or --version exits with 0 even if later
    // arguments are bad, a repeated --home keeps the last value, and an unknown option exits with
    // 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("zr750-monitor %s\n", zr750::kVersion);
            return 0;
        }
        // A trailing "--home" with no value fails this test and ends as an unknown option.
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
            homeArg = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strncmp(argv[i], "--home=", 7) == 0) {
            homeArg = QString::fromLocal8Bit(argv[i] + 7);
        } else {
            std::fprintf(stderr, "zr750-monitor: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }
    // Checked before QApplication is constructed, so the program ends with its own message instead
    // of Qt's.
    if (!haveDisplay()) {
        std::fputs(
            "zr750-monitor: no display found (DISPLAY is not set). Start it on a desktop, or under\n"
            "a virtual one: xvfb-run -a zr750-monitor\n",
            stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZR-750 モニタ"));
    QApplication::setApplicationVersion(QString::fromLatin1(zr750::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("zr750-monitor"));  // its menu entry and icon
    zr750::setUpProgramWindows(app);
    // A missing translation only produces a warning, and the program goes on.
    if (!zr750::installQtJapanese(app))
        std::fputs(
            "zr750-monitor: Qt's Japanese translation (qtbase_ja.qm, Debian package qt6-translations-l10n)\n"
            "is not installed: standard buttons such as Yes and No stay in English\n",
            stderr);
    const QStringList families = QFontDatabase::families();
    // The first installed family in this order becomes the 10-point application font. If none is
    // installed, Qt's default stays.
    for (const char *f : {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"}) {
        if (families.contains(QString::fromLatin1(f))) {
            QFont font(QString::fromLatin1(f));
            font.setPointSize(10);
            QApplication::setFont(font);
            break;
        }
    }

    // homeArg may be empty, in which case the environment and the executable's folder decide.
    const QString home = zr750::resolveAppHome(homeArg, QCoreApplication::applicationDirPath());
    zr750::MessageBoxPrompts prompts;
    zr750::SystemClock clock;
    zr750::DialogChoosers choosers;
    zr750::SystemPrinters printers;
    // The service objects live on main's stack, so they outlast program.run().
    zr750::Services services{prompts, clock, choosers, printers};
    zr750::Application program(home, services);
    zr750::UnixSignals unixSignals;
    // A terminating Unix signal ends the program through its own end procedure.
    QObject::connect(&unixSignals, &zr750::UnixSignals::terminate, &program, &zr750::Application::endProgram);
    return program.run();
}
