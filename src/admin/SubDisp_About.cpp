/*
 * Builds the version dialog: the application's name as a large bold title, a rights notice, the
 * version in three parts with the product code beside it, and an OK button that closes the dialog.
 * threePartVersion puts the built-in version string into that three-part form for display.
 */
#include "admin/SubDisp_About.h"

#include "Version.h"

#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zr750 {

QString threePartVersion(const QString &version) {
    QStringList parts = version.split(u'.');
    while (parts.size() < 3) parts << u"0"_s;
    for (QString &p : parts)
        if (p.isEmpty()) p = u"0"_s;
    return parts.mid(0, 3).join(u'.');
}

SubDisp_About::SubDisp_About(QWidget *parent) : QDialog(parent) {
    setObjectName(u"SubDisp_About"_s);
    setWindowTitle(u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    setModal(false);
    // One box, closed with OK and shown again later; it must not block the monitor.
    setWindowModality(Qt::NonModal);

    auto named = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const QString appName =
        QCoreApplication::applicationName().isEmpty() ? u"ZR-750 モニタ"_s : QCoreApplication::applicationName();
    lblTitle = named("lblTitle", appName);
    QFont big = lblTitle->font();
    // The title uses the label's default font, enlarged 1.6 times and made bold.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblRights = named("lblRights",
                      u"ZR-750 調節計 監視・設定プログラム\nCopyright © 2026 zr750-monitor の保守者\n"
                      u"この著作物の複製・改変・再配布は、著作権者の書面による許可がある場合に限ります。"_s);
    lblRights->setWordWrap(true);
    Label3 = named("Label3", u"Version"_s);
    Label4 = named("Label4", threePartVersion(QString::fromLatin1(kVersion)));
    lblCode = named("lblCode", u"TRV-ZR001"_s);

    Command1 = new QPushButton(u"OK"_s, this);
    Command1->setObjectName(u"Command1"_s);
    Command1->setDefault(true);
    Command1->setMinimumWidth(96);
    // OK only closes the dialog. Since delete-on-close is not set, the same object can be shown
    // again.
    connect(Command1, &QPushButton::clicked, this, &QDialog::close);

    auto *version = new QHBoxLayout;
    version->addWidget(Label3);
    version->addWidget(Label4);
    version->addStretch();
    version->addWidget(lblCode);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(lblTitle);
    top->addSpacing(6);
    top->addWidget(lblRights);
    top->addSpacing(6);
    top->addLayout(version);
    top->addSpacing(10);
    top->addLayout(buttons);
    setMinimumWidth(440);
}

}  // namespace zr750
