#pragma once

#include <QAbstractAnimation>
#include <QObject>
#include <QPointF>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

namespace velaro::app {

// Calls back on every step of the process's animations while it runs: the
// steps at which every running animation moves what it animates.
class AnimationSteps : public QAbstractAnimation {
 public:
  explicit AnimationSteps(std::function<void()> step) : step_(std::move(step)) {}
  int duration() const override { return -1; }

 protected:
  void updateCurrentTime(int) override { step_(); }

 private:
  std::function<void()> step_;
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
//                  name holds <text>, checked at once and then every 50 ms
//                  → "tree reader: tree written"
//   "focused <file> <object>" the same once the element whose objectName
//                  starts with <object> has the keyboard focus
//   "picture <object>" once the video output named <object> is shown and
//                  holds a picture, checked at once and then every 50 ms
//                  → "tree reader: picture <object> <width>x<height>"
//   "ready <object> [<text>]" once the first element of that tree whose
//                  objectName starts with <object> and whose name holds
//                  <text> can take a tap: shown, enabled, inside the window,
//                  on no page that a stack view is changing, and its middle
//                  left where it was by a step of the animations
//                  → "tree reader: ready <object> at <x>,<y>", its middle on
//                  the screen
//   "gone <object>" once no item named <object> is shown
//                  → "tree reader: gone <object>"
//   "absent <object> <text>" once the accessibility tree holds no element
//                  whose objectName starts with <object> and whose name
//                  holds <text> → "tree reader: absent <object> <text>"
// It changes nothing in the program.
class TreeReader : public QObject {
  Q_OBJECT

 public:
  explicit TreeReader(QObject* parent = nullptr);

 private:
  void readCommands();
  void writeTreeOnceShown(const QString& arguments, bool focused);
  // Says what the check returns, at once or at the first later check it
  // returns something.
  void tellOnce(std::function<std::optional<QString>()> check);
  void tellOnceReady(const QString& arguments);
  void checkReady();

  QSocketNotifier input_;
  QByteArray pending_;
  QMetaObject::Connection treeWatch_;
  QMetaObject::Connection tellWatch_;

  // The element a "ready" command waits for, and where its middle was after
  // the last step of the animations.
  struct ReadyWait {
    QString object;
    QString text;
    std::optional<QPointF> middle;
    bool checkQueued = false;
  };
  std::optional<ReadyWait> readyWait_;
  AnimationSteps steps_;
  // The checks run on a timer rather than after each frame: under the
  // threaded render loop a window at rest draws no frames, and the reports of
  // frames come from the render thread, queued, so some would still arrive
  // after a check was answered and answer it twice.
  QTimer checks_;
};

}  // namespace velaro::app
