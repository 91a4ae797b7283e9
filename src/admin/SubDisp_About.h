#pragma once
// Version box: the program's title, rights notice, version and product code.

#include <QDialog>

class QLabel;
class QPushButton;

namespace zr750 {

// "major.minor.patch" from a version of one to three parts; a missing part is 0.
QString threePartVersion(const QString &version);

class SubDisp_About : public QDialog {
    Q_OBJECT
public:
    explicit SubDisp_About(QWidget *parent = nullptr);

    QLabel *lblTitle, *lblRights, *Label3, *Label4, *lblCode;
    QPushButton *Command1;
};

}  // namespace zr750
