#pragma once
// Plays one of the program's animation files in a label; a missing or unplayable file plays nothing.

#include <QLabel>

class QMovie;

namespace zr750 {

class Animation : public QLabel {
    Q_OBJECT
public:
    explicit Animation(QWidget *parent = nullptr);
    // False when the file is missing or not an animation we can play.
    bool open(const QString &path);
    void play();
    void stop();
    void close();
    bool playing() const;

private:
    QMovie *movie_ = nullptr;
};

}  // namespace zr750
