#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace velaro::app {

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
//                  name holds <text>, checked at once and after each frame
//                  → "tree reader: tree written"
//   "focused <file> <object>" the same once the element whose objectName
//                  starts with <object> has the keyboard focus
//   "picture <object>" once the video output named <object> is shown and
//                  holds a picture, checked at once and after each frame
//                  → "tree reader: picture <object> <width>x<height>"
//   "still <object>" once the item named <object> is shown and its middle
//                  stayed put for a frame, or for a tenth of a second in a
//                  window at rest, which draws no frames (the call visuals
//                  do not move where the window is drawn by the processor)
//                  → "tree reader: still <object>"
//   "gone <object>" once no item named <object> is shown
//                  → "tree reader: gone <object>"
// It changes nothing in the program.
class TreeReader : public QObject {
  Q_OBJECT

 public:
  explicit TreeReader(QObject* parent = nullptr);

 private:
  void readCommands();
  void writeTreeOnceShown(const QString& arguments, bool focused);
  // Says what the check returns, at once or after the first frame, or the
  // first tenth of a second without one, it returns something.
  void tellOnce(std::function<std::optional<QString>()> check);

  QSocketNotifier input_;
  QByteArray pending_;
  QMetaObject::Connection treeWatch_;
  QMetaObject::Connection tellWatch_;
  QTimer tellTimer_;
};

}  // namespace velaro::app
