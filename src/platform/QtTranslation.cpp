/*
 * Loads Qt's Japanese base translation and installs it on the application, which owns the
 * translator as its child.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zr750 {

bool installQtJapanese(QCoreApplication &app) {
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return true;
    // When loading or installing fails, the unused translator is deleted instead of staying on the
    // application.
    delete translator;
    return false;
}

}  // namespace zr750
