#pragma once
// What every window of the program has in common: the program's icon, and a place inside the screen.

#include <QMargins>
#include <QObject>
#include <QRect>

class QApplication;

namespace zr750 {

// The program's icon, built in (the build tree has no installed icon theme to find it in).
extern const char kProgramIcon[];

// Where a window opens. A window that lies inside `available` (its frame included) keeps its place;
// otherwise it is made smaller, not below `minimum`, and moved inside, its title bar first. A window
// with no place of its own yet (`placed` false) is centred on `over` (its parent, else the screen).
QRect fittedGeometry(const QRect &wanted, const QSize &minimum, const QRect &available, const QMargins &frame,
                     bool placed, const QRect &over);

// Applies fittedGeometry to every window as it is shown.
class WindowFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Once, before the first window: the icon on every window, every window inside the screen.
void setUpProgramWindows(QApplication &app);

}  // namespace zr750
