#pragma once

#include <QDir>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <cstring>

#include "call_screen_fixture.h"
#include "screens/calls/window_call_pages.h"
#include "screens/kit/window_ui_host.h"
#include "support/build_paths.h"
#include "support/inked_pixels.h"
#include "support/pictures_ready.h"
#include "support/quick_find.h"
#include "ui/app_theme.h"

// The window's call layers over a plain home in a view of their own, whose
// pictures the tests save in the build folder (screens/).
namespace velaro::app::testing {

// A synthetic camera picture: a sky, a hill and a sun, as a video frame.
inline QVideoFrame syntheticFrame(QColor sky, QSize size = {640, 360}) {
  QImage image(size, QImage::Format_RGBA8888);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, sky);
  gradient.setColorAt(1, sky.darker(220));
  painter.fillRect(image.rect(), gradient);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xF4, 0xC4, 0x30));
  painter.drawEllipse(QPointF(0.75 * size.width(), 0.3 * size.height()), 40, 40);
  painter.setBrush(QColor(0x2E, 0x5E, 0x3A));
  painter.drawEllipse(QPointF(0.3 * size.width(), 1.1 * size.height()), 0.6 * size.width(), 0.45 * size.height());
  painter.end();
  QVideoFrame frame(QVideoFrameFormat(size, QVideoFrameFormat::Format_RGBA8888));
  frame.map(QVideoFrame::WriteOnly);
  for (int row = 0; row < size.height(); ++row) {
    std::memcpy(frame.bits(0) + row * frame.bytesPerLine(0), image.constScanLine(row),
                static_cast<std::size_t>(4 * size.width()));
  }
  frame.unmap();
  return frame;
}

// A call layer over a plain home in a view of its own, light or dark, on
// the desktop or at the size of a phone, over the page fixture of its kind.
template <typename PageTest>
class CallLayerShots : public PageTest {
 protected:
  CallLayerShots() {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, desktopUi);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 680);
    QDir().mkpath(velaro::testing::screensDir());
  }

  // The layer ("CallLayer" or "GroupCallLayer") showing the pages; mirrored,
  // laid out right to left as in Arabic.
  QQuickItem* showLayer(const char* layer, QObject* pages, bool dark, bool mobile, bool mirrored = false) {
    view.resize(mobile ? QSize(390, 844) : QSize(1000, 680));
    QQmlComponent component(&engine);
    component.setData(
        QByteArray("import QtQuick\nimport Sorvani.App\n"
                   "Rectangle { property QtObject pages; property bool mobile; color: AppTheme.desktopPanel\n"
                   "  LayoutMirroring.enabled: " +
                   QByteArray(mirrored ? "true" : "false") +
                   "; LayoutMirroring.childrenInherit: true\n"
                   "  Text { x: 24; y: 24; text: \"Sorvani Chat\"; color: AppTheme.onSurface; "
                   "font.pixelSize: 20 }\n  ") +
            beneath + layer + " { anchors.fill: parent; pages: parent.pages; mobile: parent.mobile } }\n",
        QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    AppTheme::of(engine).setDark(dark);
    QObject* item = component.createWithInitialProperties(
        {{"pages", QVariant::fromValue<QObject*>(pages)}, {"mobile", mobile}});
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    return qobject_cast<QQuickItem*>(item);
  }

  void save(const QString& name, bool dark) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(velaro::testing::waitForPictures(view.rootObject())) << name.toStdString();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
  }

  // The buttons show their drawings (DrawnIcon), not the font's glyphs.
  void expectDrawn(QQuickItem* root, std::initializer_list<std::pair<const char*, const char*>> buttons) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage shot = view.grabWindow();
    for (const auto& [button, drawing] : buttons) {
      EXPECT_TRUE(velaro::testing::drawnGlyph(shot, velaro::testing::findItem(root, button), drawing, 8)) << button;
    }
  }

  // QML laid between the home and the layer.
  QByteArray beneath;
  WindowUiHost desktopUi{this->clock_};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

// The 1:1 call layer.
class CallShots : public CallLayerShots<CallScreenTest> {
 protected:
  CallShots() {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
  }

  QQuickItem* showLayer(bool dark, bool mobile = false, bool mirrored = false) {
    return CallLayerShots::showLayer("CallLayer", pages.get(), dark, mobile, mirrored);
  }

  // An active video call of twelve seconds, both cameras on.
  calls::CallInfo videoCall() const {
    calls::CallInfo video = callIn(calls::CallPhase::active);
    video.video = true;
    video.cameraOn = true;
    video.cameraAvailable = true;
    video.peerVideo = true;
    video.connectedAt = models::timeFromMilliseconds(clock_.nowMs() - 12'000);
    return video;
  }

  void showCall(std::optional<calls::CallInfo> call) {
    calls_->show(std::move(call));
    clock_.advance(0);
  }

  void finish() {
    view.setContent(QUrl(), nullptr, nullptr);
    pages.reset();
    calls_->current.reset();
    view.resize(1000, 680);
  }

  QQuickItem* find(const char* name, QQuickItem* from) { return velaro::testing::findItem(from, name); }


  std::unique_ptr<WindowCallPages> pages;
};

}  // namespace velaro::app::testing
