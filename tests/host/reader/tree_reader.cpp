#include "reader/tree_reader.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSaveFile>
#include <algorithm>

#include "reader/accessible_tree.h"

namespace velaro::app {
namespace {

QQuickWindow* readWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) return quick;
  }
  return nullptr;
}

bool treeHolds(const QJsonArray& nodes, const QString& object, const QString& text, bool focused) {
  return std::any_of(nodes.begin(), nodes.end(), [&](const QJsonValue& node) {
    return node[QStringLiteral("object")].toString().startsWith(object) &&
           node[QStringLiteral("name")].toString().contains(text) &&
           (!focused || node[QStringLiteral("focused")].toBool());
  });
}

}  // namespace

TreeReader::TreeReader(QObject* parent) : QObject(parent), input_(STDIN_FILENO, QSocketNotifier::Read) {
  connect(&input_, &QSocketNotifier::activated, this, &TreeReader::readCommands);
}

void TreeReader::readCommands() {
  char buffer[4096];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got <= 0) {
    input_.setEnabled(false);  // end of input: no more commands
    return;
  }
  pending_.append(buffer, got);
  qsizetype end = 0;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    pending_.remove(0, end + 1);
    if (line.startsWith(QLatin1String("tree ")) || line.startsWith(QLatin1String("focused "))) {
      writeTreeOnceShown(line.section(QLatin1Char(' '), 1), line.startsWith(QLatin1String("focused ")));
    } else if (!line.isEmpty()) {
      qWarning().noquote() << "tree reader: unknown command";
    }
  }
}

void TreeReader::writeTreeOnceShown(const QString& arguments, bool focused) {
  const QString file = arguments.section(QLatin1Char(' '), 0, 0);
  const QString object = arguments.section(QLatin1Char(' '), 1, 1);
  const QString text = focused ? QString() : arguments.section(QLatin1Char(' '), 2);
  QQuickWindow* window = readWindow();
  if (!window) {
    qWarning().noquote() << "tree reader: no window";
    return;
  }
  const auto written = [window, file, object, text, focused] {
    const QJsonArray nodes = accessibleTree(*window);
    if (!treeHolds(nodes, object, text, focused)) return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(nodes).toJson()) < 0 || !out.commit()) {
      qWarning().noquote() << "tree reader: the tree could not be written";
    } else {
      qInfo().noquote() << "tree reader: tree written";
    }
    return true;
  };
  disconnect(treeWatch_);
  if (written()) return;
  treeWatch_ = connect(window, &QQuickWindow::frameSwapped, this, [this, written] {
    if (written()) disconnect(treeWatch_);
  });
}

}  // namespace velaro::app

#include "moc_tree_reader.cpp"
