/*
 * Shows an animated GIF in a centred label. open() closes any earlier movie first, so the label
 * owns at most one QMovie at a time. Until open() succeeds, play and stop do nothing and playing()
 * answers false.
 */
#include "platform/Animation.h"

#include <QFileInfo>
#include <QMovie>

namespace zr750 {

Animation::Animation(QWidget *parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

bool Animation::open(const QString &path) {
    close();
    if (!QFileInfo(path).isFile()) return false;
    // The file is an animated GIF whatever its name.
    auto *m = new QMovie(path, "gif", this);
    if (!m->isValid()) {
        delete m;
        return false;
    }
    movie_ = m;
    setMovie(movie_);
    movie_->jumpToFrame(0);
    return true;
}

void Animation::play() {
    if (movie_) movie_->start();
}

void Animation::stop() {
    if (movie_) movie_->stop();
}

void Animation::close() {
    if (!movie_) return;
    movie_->stop();
    // The movie is detached from the label before it is deleted, so the label never points at a
    // deleted movie.
    setMovie(nullptr);
    clear();
    delete movie_;
    movie_ = nullptr;
}

bool Animation::playing() const { return movie_ && movie_->state() == QMovie::Running; }

}  // namespace zr750
