/*
 * Answers line commands from standard input with log lines and, for trees, a JSON file.
 * readCommands splits the input and starts a wait: writeTreeOnceShown and tellOnce try at once and
 * then on each tick of a shared 50 ms timer, while tellOnceReady has checkReady compare positions
 * between animation steps. Each of the three keeps one pending request, so a newer command of its
 * kind replaces an unanswered one. A wait has no time limit here and stays silent until its
 * condition holds.
 */
#include "reader/tree_reader.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <utility>

#include "reader/accessible_tree.h"

namespace velaro::app {
namespace {

QQuickWindow* readWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) return quick;
  }
  return nullptr;
}

// One node must meet all the conditions together. An empty object or text matches any node, so a
// tree command with only a file is answered by the first tree that has a node.
bool treeHolds(const QJsonArray& nodes, const QString& object, const QString& text, bool focused) {
  return std::any_of(nodes.begin(), nodes.end(), [&](const QJsonValue& node) {
    return node[QStringLiteral("object")].toString().startsWith(object) &&
           node[QStringLiteral("name")].toString().contains(text) &&
           (!focused || node[QStringLiteral("focused")].toBool());
  });
}

// The first visible item under the item, itself included, by objectName.
QQuickItem* shownItem(QQuickItem* item, const QString& object) {
  if (!item || !item->isVisible()) return nullptr;
  // The whole objectName must match here, while treeHolds and accessibleItem take a prefix; gone
  // and picture therefore need the full name.
  if (item->objectName() == object) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = shownItem(child, object)) return found;
  }
  return nullptr;
}

// Where a tap on the item would land in the scene, while one would take.
// A stack view drops the presses on its pages while it changes them.
std::optional<QPointF> tappableMiddle(const QQuickWindow& window, QQuickItem& item) {
  if (!item.isVisible() || !item.isEnabled()) return std::nullopt;
  // The busy stack view may be any ancestor, so the walk goes up to the root.
  for (QQuickItem* up = &item; up; up = up->parentItem()) {
    if (up->inherits("QQuickStackView") && up->property("busy").toBool()) return std::nullopt;
  }
  const QPointF middle = item.mapToScene(QPointF(item.width() / 2, item.height() / 2));
  // Only the middle has to lie in the window: at 400 wide, a 100 wide item at x 340 passes with
  // its middle at 390, and at x 360 it fails with 410.
  if (!QRectF(QPointF(), window.size()).contains(middle)) return std::nullopt;
  return middle;
}

QQuickItem* shownItem(const QString& object) {
  QQuickWindow* window = readWindow();
  return window ? shownItem(window->contentItem(), object) : nullptr;
}

}  // namespace

TreeReader::TreeReader(QObject* parent)
    : QObject(parent), input_(STDIN_FILENO, QSocketNotifier::Read), steps_([this] {
        // Checked once the step has moved everything it animates.
        if (!readyWait_ || readyWait_->checkQueued) return;
        // One queued check serves however many steps pass before it runs; checkReady clears the
        // flag.
        readyWait_->checkQueued = true;
        QMetaObject::invokeMethod(this, &TreeReader::checkReady, Qt::QueuedConnection);
      }) {
  connect(&input_, &QSocketNotifier::activated, this, &TreeReader::readCommands);
  checks_.start(50);
}

void TreeReader::readCommands() {
  char buffer[4096];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  // A failed read stops the commands as well; waits already started go on.
  if (got <= 0) {
    input_.setEnabled(false);  // end of input: no more commands
    return;
  }
  pending_.append(buffer, got);
  qsizetype end = 0;
  while ((end = pending_.indexOf('\n')) >= 0) {
    // Decoded only once the line is whole, so a UTF-8 character split between two reads stays
    // intact. An unfinished line remains in pending_ for the next read.
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    pending_.remove(0, end + 1);
    const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
    if (line.startsWith(QLatin1String("tree ")) || line.startsWith(QLatin1String("focused "))) {
      writeTreeOnceShown(argument, line.startsWith(QLatin1String("focused ")));
    } else if (line.startsWith(QLatin1String("picture "))) {
      tellOnce([argument]() -> std::optional<QString> {
        QQuickItem* output = shownItem(argument);
        auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
        const QVideoFrame frame = sink ? sink->videoFrame() : QVideoFrame();
        // No shown output, no sink and no valid frame all mean "not yet", so the command waits for
        // the first picture.
        if (!frame.isValid()) return std::nullopt;
        return QStringLiteral("picture %1 %2x%3").arg(argument).arg(frame.width()).arg(frame.height());
      });
    } else if (line.startsWith(QLatin1String("ready "))) {
      tellOnceReady(argument);
    } else if (line.startsWith(QLatin1String("gone "))) {
      tellOnce([argument]() -> std::optional<QString> {
        if (shownItem(argument)) return std::nullopt;
        return QStringLiteral("gone ") + argument;
      });
    } else if (line.startsWith(QLatin1String("absent "))) {
      const QString object = argument.section(QLatin1Char(' '), 0, 0);
      const QString text = argument.section(QLatin1Char(' '), 1);
      tellOnce([argument, object, text]() -> std::optional<QString> {
        QQuickWindow* window = readWindow();
        // The object is a prefix here and the text may hold spaces. A missing window is no proof
        // of absence, so the wait goes on.
        if (!window || treeHolds(accessibleTree(*window), object, text, false)) return std::nullopt;
        return QStringLiteral("absent ") + argument;
      });
    } else if (!line.isEmpty()) {
      qWarning().noquote() << "tree reader: unknown command";
    }
  }
}

void TreeReader::writeTreeOnceShown(const QString& arguments, bool focused) {
  const QString file = arguments.section(QLatin1Char(' '), 0, 0);
  const QString object = arguments.section(QLatin1Char(' '), 1, 1);
  // "tree /tmp/t.json bubble- hold me" gives the file, the prefix "bubble-" and the text "hold
  // me"; a path with a space would be cut short.
  const QString text = focused ? QString() : arguments.section(QLatin1Char(' '), 2);
  QQuickWindow* window = readWindow();
  if (!window) {
    qWarning().noquote() << "tree reader: no window";
    return;
  }
  const auto written = [window, file, object, text, focused] {
    const QJsonArray nodes = accessibleTree(*window);
    if (!treeHolds(nodes, object, text, focused)) return false;
    // QSaveFile puts the file in place at commit, so whoever waits for the "tree written" line
    // finds it complete.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(nodes).toJson()) < 0 || !out.commit()) {
      qWarning().noquote() << "tree reader: the tree could not be written";
    } else {
      qInfo().noquote() << "tree reader: tree written";
    }
    // A failed write ends the wait too, otherwise the warning would repeat on every tick.
    return true;
  };
  disconnect(treeWatch_);
  if (written()) return;
  treeWatch_ = connect(&checks_, &QTimer::timeout, this, [this, written] {
    if (written()) disconnect(treeWatch_);
  });
}

void TreeReader::tellOnceReady(const QString& arguments) {
  // A fresh wait has no earlier middle, so an answer takes at least two checks.
  readyWait_ = ReadyWait{.object = arguments.section(QLatin1Char(' '), 0, 0),
                         .text = arguments.section(QLatin1Char(' '), 1)};
  steps_.start();
}

void TreeReader::checkReady() {
  // A check queued for a replaced wait may run after the newer one was answered.
  if (!readyWait_) return;
  readyWait_->checkQueued = false;
  QQuickWindow* window = readWindow();
  QQuickItem* item = window ? accessibleItem(*window, readyWait_->object, readyWait_->text) : nullptr;
  const std::optional<QPointF> middle = item ? tappableMiddle(*window, *item) : std::nullopt;
  // Stores this middle and takes the previous one. Middles at y 200, 196 and 196 are answered at
  // the third check; a check where the item takes no tap stores none, and the comparison starts
  // over.
  const std::optional<QPointF> before = std::exchange(readyWait_->middle, middle);
  // A pulsing button's middle stays put up to rounding while it grows and shrinks.
  if (!middle || !before || QLineF(*before, *middle).length() > 0.01) return;
  // Scene coordinates become whole screen pixels, which a pointer tool can use directly.
  const QPoint onScreen = window->mapToGlobal(middle->toPoint());
  qInfo().noquote() << QStringLiteral("tree reader: ready %1 at %2,%3")
                           .arg(readyWait_->object)
                           .arg(onScreen.x())
                           .arg(onScreen.y());
  readyWait_.reset();
  steps_.stop();
}

// The check returns the words to log, or nullopt for "not yet". Picture, gone and absent share
// tellWatch_, so any of them drops the one still waiting.
void TreeReader::tellOnce(std::function<std::optional<QString>()> check) {
  QQuickWindow* window = readWindow();
  if (!window) {
    qWarning().noquote() << "tree reader: no window";
    return;
  }
  const auto told = [check] {
    const std::optional<QString> said = check();
    if (said) qInfo().noquote() << "tree reader:" << *said;
    return said.has_value();
  };
  disconnect(tellWatch_);
  if (told()) return;
  tellWatch_ = connect(&checks_, &QTimer::timeout, this, [this, told] {
    if (told()) disconnect(tellWatch_);
  });
}

}  // namespace velaro::app

#include "moc_tree_reader.cpp"
