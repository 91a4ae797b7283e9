#pragma once
// Qt's own texts (standard buttons, file and colour dialogs) in Japanese, like the rest of the
// interface, whatever the desktop's language.

class QCoreApplication;

namespace zr750 {

// Installs Qt's Japanese translation (qtbase_ja.qm from Qt's translations folder); false when it
// is not installed, and Qt's texts stay English.
bool installQtJapanese(QCoreApplication &app);

}  // namespace zr750
