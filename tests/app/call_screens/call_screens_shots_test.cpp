// Renders the call layer offscreen in each state of a call, light and dark,
// and saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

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
#include "desktop/calls/desktop_call_pages.h"
#include "desktop/desktop_ui_host.h"
#include "support/quick_find.h"
#include "support/build_paths.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::CallInfo;
using calls::CallPhase;

// A synthetic camera picture: a sky, a hill and a sun, as a video frame.
QVideoFrame syntheticFrame(QColor sky, QSize size = {640, 360}) {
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

// Keeps the sinks the view hands over, to feed them pictures.
class CallShots : public CallScreenTest {
 protected:
  CallShots() {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    DesktopUiHost::install(engine, desktopUi);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 680);
    QDir().mkpath(velaro::testing::screensDir());
    peer_->nickname = QStringLiteral("周晓雨");
  }

  // The window's call layer over a plain home, light or dark.
  QQuickItem* showLayer(bool dark) {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Sorvani.App\n"
        "Rectangle { property QtObject pages; color: AppTheme.desktopPanel\n"
        "  Text { x: 24; y: 24; text: \"Sorvani Chat\"; color: AppTheme.onSurface; font.pixelSize: 20 }\n"
        "  CallLayer { anchors.fill: parent; pages: parent.pages } }\n",
        QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    AppTheme::of(engine).setDark(dark);
    QObject* item = component.createWithInitialProperties({{"pages", QVariant::fromValue<QObject*>(pages.get())}});
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    return qobject_cast<QQuickItem*>(item);
  }

  void save(const QString& name, bool dark) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
  }

  void showCall(std::optional<CallInfo> call) {
    calls_->show(std::move(call));
    clock_.advance(0);
  }

  void finish() {
    view.setContent(QUrl(), nullptr, nullptr);
    pages.reset();
    calls_->current.reset();
  }

  QQuickItem* find(const char* name, QQuickItem* from) { return velaro::testing::findItem(from, name); }

  DesktopUiHost desktopUi{clock_};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
  std::unique_ptr<DesktopCallPages> pages;
};

TEST_F(CallShots, CallingOutRingingAndTalking) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    pages = std::make_unique<DesktopCallPages>(state(), desktopUi, clock_, device, rooms);
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);

    showCall(callIn(CallPhase::outgoing));
    ASSERT_NE(find("desktop-call-view", root), nullptr) << "the page opens over the home";
    EXPECT_TRUE(find("call-hangup", root)->isVisible());
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "正在呼叫…");
    EXPECT_FALSE(find("call-accept", root)->isVisible());
    save(QStringLiteral("call-outgoing"), dark);

    pages->screen()->minimize();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QQuickItem* bubble = find("call-bubble", root);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(find("call-bubble-label", root)->property("text").toString(), "等待接听");
    EXPECT_EQ(bubble->property("x").toReal(), 1000 - 196 - 20);
    save(QStringLiteral("call-bubble"), dark);
    pages->restore();
    showCall(std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    CallInfo ringing = callIn(CallPhase::ringing, false);
    ringing.video = true;
    showCall(ringing);
    ASSERT_NE(find("desktop-call-view", root), nullptr);
    EXPECT_TRUE(find("call-accept", root)->isVisible());
    EXPECT_TRUE(find("call-decline", root)->isVisible());
    EXPECT_FALSE(find("call-minimize", root)->isVisible()) << "no minimising while it rings";
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "视频来电");
    save(QStringLiteral("call-incoming"), dark);
    showCall(std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

    CallInfo talking = callIn(CallPhase::active);
    talking.connectedAt = models::timeFromMilliseconds(clock_.nowMs() - 83'000);
    showCall(talking);
    ASSERT_NE(find("desktop-call-view", root), nullptr);
    EXPECT_EQ(find("call-status", root)->property("text").toString(), "1:23");
    EXPECT_TRUE(find("call-mute", root)->isVisible());
    EXPECT_FALSE(find("call-camera", root)->isVisible()) << "a voice call has no camera button";
    EXPECT_FALSE(find("call-pip", root)->isVisible());
    save(QStringLiteral("call-voice-active"), dark);
    finish();
  }
}

TEST_F(CallShots, AVideoCallShowsThePeerAndTheOwnCamera) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    pages = std::make_unique<DesktopCallPages>(state(), desktopUi, clock_, device, rooms);
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    CallInfo video = callIn(CallPhase::active);
    video.video = true;
    video.cameraOn = true;
    video.cameraAvailable = true;
    video.peerVideo = true;
    video.connectedAt = models::timeFromMilliseconds(clock_.nowMs() - 12'000);
    showCall(video);
    ASSERT_NE(find("desktop-call-view", root), nullptr);
    auto* peer = find("call-peer-video", root)->property("videoSink").value<QVideoSink*>();
    auto* own = find("call-own-video", root)->property("videoSink").value<QVideoSink*>();
    ASSERT_TRUE(peer && own);
    EXPECT_TRUE(calls_->asked.contains("showVideo")) << "the view's sinks go to the call";
    peer->setVideoFrame(syntheticFrame(QColor(0x4F, 0x8F, 0xD8)));
    own->setVideoFrame(syntheticFrame(QColor(0xD8, 0x6F, 0x4F), {320, 180}));
    EXPECT_TRUE(find("call-pip", root)->isVisible());
    EXPECT_TRUE(find("call-top-status", root)->isVisible()) << "name and time move into the top bar";
    EXPECT_TRUE(find("call-camera", root)->isEnabled());
    save(QStringLiteral("call-video-active"), dark);
    finish();
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
