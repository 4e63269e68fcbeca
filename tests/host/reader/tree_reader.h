#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace velaro::app {

// Counts the steps of the process's animations: every running animation
// moves what it animates at each step.
class AnimationSteps : public QAbstractAnimation {
 public:
  int duration() const override { return -1; }
  quint64 count() const { return count_; }

 protected:
  void updateCurrentTime(int) override { ++count_; }

 private:
  quint64 count_ = 0;
};

// The test build of the host reads its window as a screen reader would and
// hands what it read to the test: the tests drive the window with real
// input (xdotool, the clipboard) and find where to click in it. Qt's AT-SPI
// bridge of this Qt names no element by its object name, which the tests
// need to tell the elements apart (a bubble's object name holds its message
// id), so the tree is read inside the process. It reads commands from
// standard input, one a line, and answers on the log:
//   "tree <file> <object> [<text>]" writes the window's accessibility tree
//                  (see accessible_tree.h) as JSON into the file once it holds
//                  an element whose objectName starts with <object> and whose
//                  name holds <text>, checked at once and every 50 ms
//                  → "tree reader: tree written"
//   "focused <file> <object>" the same once the element whose objectName
//                  starts with <object> has the keyboard focus
//   "picture <object>" once the video output named <object> is shown and
//                  holds a picture, checked the same way
//                  → "tree reader: picture <object> <width>x<height>"
//   "still <object>" once the item named <object> is shown, enabled, on no
//                  page that a stack view is changing, and its middle left
//                  in place by a step of the animations
//                  → "tree reader: still <object>"
//   "gone <object>" once no item named <object> is shown
//                  → "tree reader: gone <object>"
// The checks run on a timer rather than after each frame: under the
// threaded render loop a window at rest draws no frames, and the reports of
// frames come from the render thread, queued, so some would still arrive
// after a check was answered and answer it twice.
// It changes nothing in the program.
class TreeReader : public QObject {
  Q_OBJECT

 public:
  explicit TreeReader(QObject* parent = nullptr);

 private:
  void readCommands();
  void writeTreeOnceShown(const QString& arguments, bool focused);
  // Says what the check returns, at once or at the first later check it
  // returns something; with countSteps the animations' steps are counted
  // until then.
  void tellOnce(std::function<std::optional<QString>()> check, bool countSteps = false);

  QSocketNotifier input_;
  QByteArray pending_;
  QTimer checks_;
  AnimationSteps steps_;
  QMetaObject::Connection treeWatch_;
  QMetaObject::Connection tellWatch_;
};

}  // namespace velaro::app
