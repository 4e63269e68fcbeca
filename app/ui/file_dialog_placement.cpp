/*
 * Centres a file dialog on a window of the program and ties it to that window.
 */
#include "ui/file_dialog_placement.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QWindow>

namespace velaro::app {
namespace {

QWindow* activeWindow() {
  if (QWindow* focused = QGuiApplication::focusWindow()) return focused;
  // With no focused window, the first visible one of plain type Qt::Window serves.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->type() == Qt::Window) return window;
  }
  return nullptr;
}

}  // namespace

void placeOverActiveWindow(QFileDialog& dialog) {
  QWindow* window = activeWindow();
  if (!window) return;
  dialog.winId();  // makes the native window that takes the transient parent
  dialog.windowHandle()->setTransientParent(window);
  const QRect over = window->geometry();
  // The minimum wins over a small window: one of 300 by 600 limits the hint to 360 by 600.
  const QSize size = dialog.sizeHint().boundedTo(over.size().expandedTo(QSize(360, 420)));
  dialog.resize(size);
  dialog.move(over.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace velaro::app
