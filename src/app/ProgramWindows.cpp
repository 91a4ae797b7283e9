#include "app/ProgramWindows.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QScreen>
#include <QWidget>
#include <algorithm>

static void initIconResource() { Q_INIT_RESOURCE(icons); }

namespace zr750 {

const char kProgramIcon[] = ":/icons/zr750-monitor.svg";

namespace {
// Before a window's first show its frame is unknown: room for a usual title bar and border.
constexpr QMargins kUsualFrame(4, 32, 4, 4);
}  // namespace

QRect fittedGeometry(const QRect &wanted, const QSize &minimum, const QRect &available, const QMargins &frame,
                     bool placed, const QRect &over) {
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty()) return wanted;
    if (placed && room.contains(wanted)) return wanted;
    QRect r = wanted;
    r.setWidth(std::max(minimum.width(), std::min(wanted.width(), room.width())));
    r.setHeight(std::max(minimum.height(), std::min(wanted.height(), room.height())));
    if (!placed) r.moveCenter((over.isValid() ? over : room).center());
    // Right and bottom first, so that a window larger than the room keeps its title bar on the screen.
    r.moveRight(std::min(r.right(), room.right()));
    r.moveBottom(std::min(r.bottom(), room.bottom()));
    r.moveLeft(std::max(r.left(), room.left()));
    r.moveTop(std::max(r.top(), room.top()));
    return r;
}

bool WindowFit::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto *w = static_cast<QWidget *>(watched);
    if (!w->isWindow() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) ||
        (w->windowFlags() & Qt::WindowType_Mask) == Qt::Popup ||
        (w->windowFlags() & Qt::WindowType_Mask) == Qt::ToolTip)
        return false;
    QScreen *screen = w->screen();
    if (!screen) return false;
    const QRect frameRect = w->frameGeometry(), inner = w->geometry();
    const QMargins frame = frameRect == inner
                               ? kUsualFrame
                               : QMargins(inner.left() - frameRect.left(), inner.top() - frameRect.top(),
                                          frameRect.right() - inner.right(), frameRect.bottom() - inner.bottom());
    // Qt places a dialog over its parent itself; a main window or a parentless one is left to chance.
    const bool placed = w->testAttribute(Qt::WA_Moved) || w->property("zr750Placed").toBool();
    QWidget *parent = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    const QRect over = parent && parent->isVisible() ? parent->geometry() : QRect();
    const QRect fit = fittedGeometry(inner, w->minimumSize(), screen->availableGeometry(), frame, placed, over);
    w->setProperty("zr750Placed", true);
    if (fit != inner) w->setGeometry(fit);
    return false;
}

void setUpProgramWindows(QApplication &app) {
    initIconResource();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(kProgramIcon)));
    app.installEventFilter(new WindowFit(&app));
}

}  // namespace zr750
