#pragma once
// Numeric entry window: the ten keys through which every numeric setting is changed.

#include "settings/Keypad.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zr750 {

struct AppState;
struct Services;

class SubDisp_Tenkey : public QDialog {
    Q_OBJECT
public:
    SubDisp_Tenkey(AppState &state, Services &services, QWidget *parent = nullptr);

    // Makes `target` the field OK applies to and shows the window (not modally). An entry already typed
    // stays, rendered with the new field's decimals. `opener` is the window the field belongs to.
    void open(const EntryTarget &target, const QString &nowText, const QString &limitText,
              const QObject *opener = nullptr);
    const EntryTarget &target() const { return target_; }
    // The opener has ended: an entry opened from it closes and can store nothing any more.
    void closeFor(const QObject *opener);
    // OK is off while a transfer or copy owns the tables.
    void setLineBusy(bool busy);

    QLineEdit *txtNewSet;
    QLabel *lblInput;
    QLabel *Label1, *lblNow, *Label2, *lblLimit;
    std::array<QPushButton *, 10> Ten_key{};
    QPushButton *cmdNot, *cmdCE, *cmdOK, *cmdCAN;

signals:
    // A value was stored into the tables (its write is queued); the settings screen redraws the field.
    void stored(const zr750::EntryTarget &target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void key(int digitOrCode);
    void render();
    void cmdOK_Click();
    void cmdNot_Click();
    void unload();

    AppState &state_;
    Services &services_;
    EntryTarget target_;
    const QObject *opener_ = nullptr;
    KeypadEntry entry_;
    bool lineBusy_ = false;
};

}  // namespace zr750
