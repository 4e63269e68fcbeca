// The composer's emoji panel shown for the first time in a real window with
// the default renderer (run by hand under xvfb-run): how long until its first
// frame is on screen and how much resident memory it adds, then how much
// once every page has been shown. Prints the figures. As in the app a while
// after its home shows, the first page's picture is made ahead, unless the
// argument --unprepared is given (the panel opened at once).
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "chat/emoji_catalog.h"
#include "chat/emoji_sheet.h"
#include "chat/emoji_sheet_item.h"
#include "screens/composer/emoji_panel_model.h"
#include "support/build_paths.h"

namespace {

using velaro::app::EmojiPanelModel;

// VmRSS of this process in kB.
qint64 residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return 0;
}

void runEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// True once the window put a new frame on screen, false after a minute.
bool nextFrame(QQuickWindow& window) {
  QEventLoop loop;
  bool swapped = false;
  const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
    swapped = true;
    loop.quit();
  });
  QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
  window.update();
  loop.exec();
  QObject::disconnect(connection);
  return swapped;
}

// The resident memory once three readings half a second apart lie within
// 1 MB of each other (textures uploaded, caches filled), at most 30 s.
qint64 settledResidentKb() {
  QList<qint64> readings;
  for (int i = 0; i < 60; ++i) {
    runEventsFor(500);
    readings.append(residentKb());
    if (readings.size() >= 3) {
      const auto last = readings.mid(readings.size() - 3);
      if (*std::max_element(last.begin(), last.end()) - *std::min_element(last.begin(), last.end()) < 1024) break;
    }
  }
  return readings.back();
}

constexpr char kWarmUp[] = R"(
import QtQuick
import QtQuick.Controls.Basic
import Sorvani.App
Column {
    Rectangle { width: 40; height: 40; radius: 8; color: "#E4E6EB"; border.color: "#C0C0C0" }
    Image { width: 36; height: 36; source: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==" }
    Text { text: "Hello 你好 😀"; font.pixelSize: 22 }
    ToolButton { text: "⌫" }
}
)";

// True when every picture under the item has been loaded.
bool picturesLoaded(QQuickItem* item) {
  if (item->inherits("QQuickImage") && item->property("status").toInt() != 1) return false;
  if (item->inherits("velaro::app::EmojiSheetItem") && !item->property("drawn").toBool()) return false;
  const QList<QQuickItem*> children = item->childItems();
  return std::all_of(children.begin(), children.end(), picturesLoaded);
}

double megabytes(qint64 kb) { return static_cast<double>(kb) / 1024.0; }

int fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return fail("run under xvfb-run");
  QGuiApplication app(argc, argv);
  QQmlEngine engine;
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  QQuickWindow window;
  window.resize(720, 300);
  window.show();
  // The window drawn with what every page of the app draws (rounded boxes,
  // pictures, text, a control of the style), then emptied again: the
  // renderer, its shaders, the style and the app's module are up, as they
  // are in the app by the time the panel is opened.
  QQmlComponent warmUp(&engine);
  warmUp.setData(kWarmUp, QUrl());
  {
    std::unique_ptr<QObject> shownFirst(warmUp.create());
    auto* item = qobject_cast<QQuickItem*>(shownFirst.get());
    if (!item) return fail(qPrintable(warmUp.errorString()));
    item->setParentItem(window.contentItem());
    for (int frame = 0; frame < 3; ++frame) {
      if (!nextFrame(window)) return fail("the window draws no frame");
    }
  }
  if (!nextFrame(window)) return fail("the window draws no frame");
  const bool prepared = !QGuiApplication::arguments().contains(QStringLiteral("--unprepared"));
  if (prepared) {
    const QStringList glyphs = EmojiPanelModel::emojiGlyphs(velaro::app::chat::emojiCategories().first().emojis());
    const int side = velaro::app::emojiSheetSide(velaro::app::EmojiSheetItem::kPanelEmojiSize, window.effectiveDevicePixelRatio());
    velaro::app::prepareEmojiSheet(glyphs, side, velaro::app::emojiSheetCacheFolder());
    while (velaro::app::preparedEmojiSheet(glyphs, side).isNull()) runEventsFor(5);
  }
  const qint64 before = settledResidentKb();

  EmojiPanelModel model({}, nullptr);
  QElapsedTimer shown;
  shown.start();
  QQmlComponent component(&engine);
  component.setData("import Sorvani.App\nEmojiPanel {}\n", QUrl());
  const double compiledMs = static_cast<double>(shown.nsecsElapsed()) / 1e6;
  std::unique_ptr<QObject> made(
      component.createWithInitialProperties({{"model", QVariant::fromValue(static_cast<QObject*>(&model))}}));
  auto* panel = qobject_cast<QQuickItem*>(made.get());
  if (!panel) return fail(qPrintable(component.errorString()));
  const double madeMs = static_cast<double>(shown.nsecsElapsed()) / 1e6;
  panel->setParentItem(window.contentItem());
  panel->setSize(window.size());
  if (!nextFrame(window)) return fail("the panel draws no frame");
  const double firstShowMs = static_cast<double>(shown.nsecsElapsed()) / 1e6;
  // The cells' picture is made off the GUI thread and fills in after the first frame.
  while (!picturesLoaded(panel)) runEventsFor(5);
  if (!nextFrame(window)) return fail("the panel draws no frame");
  const double cellsShownMs = static_cast<double>(shown.nsecsElapsed()) / 1e6;
  const qint64 afterShow = settledResidentKb();

  for (int page = EmojiPanelModel::kOffset; page < model.pageCount(); ++page) {
    model.selectTab(page);
    if (!nextFrame(window)) return fail("a page draws no frame");
  }
  const qint64 afterPages = settledResidentKb();

  const QSGRendererInterface::GraphicsApi api = window.rendererInterface()->graphicsApi();
  const char* renderer = api == QSGRendererInterface::OpenGL     ? "OpenGL"
                         : api == QSGRendererInterface::Software ? "software"
                                                                 : "other";
  std::printf("emoji panel, %s renderer, %s: first show %.0f ms (%.0f ms to compile its QML, %.0f ms to make it, its "
              "cells drawn at %.0f ms), %+.1f MB resident (%.1f MB before); %+.1f MB once all %d pages were shown\n",
              renderer, prepared ? "its first page prepared" : "unprepared", firstShowMs, compiledMs, madeMs, cellsShownMs, megabytes(afterShow - before), megabytes(before),
              megabytes(afterPages - before), model.pageCount() - EmojiPanelModel::kOffset);
  return 0;
}
