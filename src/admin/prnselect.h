#pragma once
// Printer dialog: the printer the screen prints go to, chosen by name.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace zr750 {

struct AppState;

class prnselect : public QDialog {
    Q_OBJECT
public:
    explicit prnselect(AppState &state, QWidget *parent = nullptr);

    // Fills the list with `printers` and the text with `current`; PrinterChoice := its index or -1.
    void fill(const QStringList &printers, const QString &current);
    // Runs modally once; PrinterChoice := the index of the typed name (-1 none) on OK, else -2.
    void showOnce();

    QComboBox *prnName;
    QPushButton *prnOK, *prnCancel;

protected:
    virtual int runModal() { return exec(); }

private:
    AppState &state_;
    QStringList printers_;
};

// The printer choice command: nothing without printers; otherwise the dialog again while the typed
// name matches no printer. A listed choice becomes CurrentPrinter; a cancel keeps it.
void choosePrinter(prnselect &dialog, AppState &state, const QStringList &printers, const QString &defaultName);

}  // namespace zr750
