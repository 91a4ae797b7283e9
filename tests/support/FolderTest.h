#pragma once
// Base of window tests that work in a fresh application folder: a temporary current folder,
// fresh state and scripted prompts for every test function.

#include "state/AppState.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

namespace zr750::test {

class FolderTest : public QObject {
protected:
    // Call from init(); false when no temporary folder could be made.
    bool enterFolder() {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid()) return false;
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        state_ = std::make_unique<AppState>();
        prompts_.shown.clear();
        prompts_.answers.clear();
        return true;
    }
    // Call from cleanup().
    void leaveFolder() {
        QDir::setCurrent(oldDir_);
        dir_.reset();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString oldDir_;
    std::unique_ptr<AppState> state_;
    ScriptedPrompts prompts_;
    FixedClock clock_;
    Services services_{prompts_, clock_};
};

}  // namespace zr750::test
