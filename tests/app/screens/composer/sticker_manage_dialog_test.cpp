/*
 * Runs the management dialog on the chat fixture's state, first as a bare model and finally drawn
 * in a window. Stickers go in through the sticker service, and the tests compare three views of
 * their order: the account's list, the dialog's rows and, after a move, the sticker page. reload()
 * then tells what was really saved. ScriptedUiHost supplies the answers to questions and collects
 * the snack texts, while the drawn test uses a WindowUiHost, whose dialogs a DialogLayer shows.
 */
#include "screens/composer/sticker_manage_dialog_model.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/screens/scripted_ui_host.h"
#include "chat_fixture.h"
#include "screens/composer/sticker_page_model.h"
#include "screens/kit/window_ui_host.h"
#include "support/build_paths.h"
#include "support/inked_pixels.h"
#include "support/quick_find.h"
#include "ui/app_theme.h"

// The sticker management over a real state: the list follows the sticker
// service, rows move and are deleted after a question, and failures show.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Encodes a 4x4 picture of one colour in memory; another colour gives other bytes, which keeps the
// stickers of a test apart.
QByteArray pictureOf(QRgb colour, const char* format = "PNG") {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

QStringList idsOf(StickerListModel& rows) {
  QStringList ids;
  for (int row = 0; row < rows.rowCount(); ++row) {
    ids.append(rows.data(rows.index(row), StickerListModel::StickerIdRole).toString());
  }
  return ids;
}

// Adds stickers to the fixture's account and builds the dialog over the same account, so changes
// from either side meet in one list.
class StickerManageTest : public ChatTest {
 protected:
  // The bytes are PNG whatever the type says, so a sticker added as image/gif is a moving one by
  // its type alone.
  models::StickerItem add(QRgb colour, const char* mime = "image/png") {
    return await(state().stickers().add(account_, pictureOf(colour), mime));
  }
  QStringList storedIds() const {
    QStringList ids;
    for (const models::StickerItem& item : account_->stickers) ids.append(item.id);
    return ids;
  }
  // The add flow only notes which object asked for it and finishes at once, so add() can be tested
  // without picking a picture.
  std::unique_ptr<StickerManageDialogModel> dialogOf() {
    ChatSheets::StickerAdd flow = [this](QPointer<QObject> asking) -> QCoro::Task<void> {
      askedBy.append(asking.data());
      co_return;
    };
    return std::make_unique<StickerManageDialogModel>(state(), ui_, account_, std::move(flow));
  }

  ScriptedUiHost ui_;
  QList<QObject*> askedBy;
};

TEST_F(StickerManageTest, TheListFollowsTheStickersAndTheAddButtonStopsAtTheLimit) {
  auto dialog = dialogOf();
  EXPECT_TRUE(dialog->empty());
  EXPECT_EQ(dialog->title(), "我的表情 0/300");
  EXPECT_EQ(dialog->hint(), "从相册添加，或在聊天里长按图片添加");
  EXPECT_EQ(dialog->addTip(), "添加表情");

  const models::StickerItem still = add(qRgb(255, 0, 0));
  const models::StickerItem moving = add(qRgb(0, 255, 0), "image/gif");
  StickerListModel& rows = *dialog->rows();
  EXPECT_EQ(idsOf(rows), (QStringList{moving.id, still.id}));  // the newest first
  EXPECT_EQ(rows.data(rows.index(0), StickerListModel::KindRole), "动图");
  EXPECT_EQ(rows.data(rows.index(1), StickerListModel::KindRole), "图片");
  EXPECT_EQ(dialog->title(), "我的表情 2/300");

  dialog->add();
  EXPECT_EQ(askedBy, QList<QObject*>{dialog.get()});

  // Two stickers are there already, so 298 more reach the limit of 300.
  for (int i = 0; i < 298; ++i) {
    account_->stickers.append({.id = QString::number(i), .mime = "image/png", .hash = QString::number(i)});
  }
  // The stickers were appended past the service, so the dialog has to be told of the change by
  // hand.
  state().notifyListeners();
  EXPECT_FALSE(dialog->canAdd());
  dialog->add();
  // At the limit add() does not start the flow: the one entry is from the call before.
  EXPECT_EQ(askedBy.size(), 1);
}

TEST_F(StickerManageTest, ARowMovedToTheEndIsLastOnTheStickerPageToo) {
  // The newest comes first, so adding c, b, a lists them as a, b, c.
  const models::StickerItem c = add(qRgb(255, 0, 0));
  const models::StickerItem b = add(qRgb(0, 255, 0));
  const models::StickerItem a = add(qRgb(0, 0, 255));
  auto dialog = dialogOf();
  StickerPageModel page({.items = [this] { return account_->stickers; },
                         .loadBytes = [](models::StickerItem) -> QCoro::Task<std::optional<QByteArray>> {
                           co_return std::nullopt;
                         },
                         .onSend = {},
                         .onAdd = {},
                         .onManage = {}},
                        ui_);
  // The second number is the place the row ends up at: a goes from 0 to 2, which leaves b, c, a.
  await(dialog->moveNow(0, 2));
  // The page takes its items anew on refresh(), so it shows the old order until then.
  page.refresh();
  EXPECT_EQ(storedIds(), (QStringList{b.id, c.id, a.id}));
  EXPECT_EQ(idsOf(*dialog->rows()), storedIds());
  EXPECT_EQ(idsOf(*page.rows()), storedIds());
  reload();
  EXPECT_EQ(storedIds(), (QStringList{b.id, c.id, a.id}));  // saved
}

TEST_F(StickerManageTest, DeletingAsksFirst) {
  const models::StickerItem kept = add(qRgb(255, 0, 0));
  const models::StickerItem gone = add(qRgb(0, 255, 0));
  auto dialog = dialogOf();
  // One answer for each of the three calls below: a no, a question closed without an answer, and a
  // yes. Only the last one deletes.
  ui_.confirmAnswers = {false, std::nullopt, true};
  await(dialog->removeNow(gone.id));
  await(dialog->removeNow(gone.id));
  EXPECT_EQ(storedIds(), (QStringList{gone.id, kept.id}));
  await(dialog->removeNow(gone.id));
  EXPECT_EQ(storedIds(), QStringList{kept.id});
  EXPECT_EQ(idsOf(*dialog->rows()), QStringList{kept.id});
  ASSERT_EQ(ui_.confirms.size(), 3);
  const ConfirmRequest& asked = ui_.confirms.first();
  EXPECT_EQ(asked.title, "删除这个表情？");
  EXPECT_EQ(asked.content, "只从我的表情里删掉，聊天里已经发出的不受影响");
  EXPECT_EQ(asked.confirmLabel, "删除");
  EXPECT_TRUE(asked.destructive);
  EXPECT_TRUE(ui_.snackTexts().isEmpty());
}

TEST_F(StickerManageTest, AFailedSaveSaysSo) {
  const models::StickerItem b = add(qRgb(255, 0, 0));
  const models::StickerItem a = add(qRgb(0, 255, 0));
  auto dialog = dialogOf();
  // Set again before the delete, so that the move and the delete each meet a failing write.
  files_.failWrite(1);
  await(dialog->moveNow(0, 1));
  ui_.confirmAnswers = {true};
  files_.failWrite(1);
  await(dialog->removeNow(a.id));
  const QList<QString> snacks = ui_.snackTexts();
  ASSERT_EQ(snacks.size(), 2);
  // Only the start is compared, as the rest of the text depends on the error.
  for (const QString& text : snacks) EXPECT_TRUE(text.startsWith("操作失败：")) << text.toStdString();
  reload();
  EXPECT_EQ(storedIds(), (QStringList{a.id, b.id}));  // the stored list as it was
}

TEST_F(StickerManageTest, TheDialogLightAndDark) {
  add(qRgb(0xF4, 0x43, 0x36));
  add(qRgb(0x21, 0x96, 0xF3), "image/gif");
  WindowUiHost ui(clock_);
  QQmlEngine engine;
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  // Comes before the scene is created, so that its DialogLayer finds the host.
  WindowUiHost::install(engine, ui);
  QQmlComponent scene(&engine);
  scene.setData(R"(
import QtQuick
import Sorvani.App
Rectangle { color: AppTheme.surface; DialogLayer { anchors.fill: parent } }
)", QUrl());
  QQuickView view(&engine, nullptr);
  QObject* root = scene.create();
  // A mistake in the scene's text or a missing import gives no root; the component's errors then
  // say why.
  ASSERT_NE(root, nullptr) << scene.errorString().toStdString();
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.setContent(QUrl(), &scene, root);
  view.resize(760, 640);
  view.show();
  QDir().mkpath(velaro::testing::screensDir());
  const auto settle = [] {
    // Handling one event can post others, so a single pass might leave the layout half done.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  };
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    // The add flow is empty because this test never presses the add button.
    auto* dialog = new StickerManageDialogModel(state(), ui, account_, {}, &ui);
    // The task ends only when the dialog closes, so it is kept until the dismissal below.
    auto closed = ui.show(dialog);
    settle();
    QQuickItem* surface = velaro::testing::findItem(view.contentItem(), QStringLiteral("dialog-surface"));
    ASSERT_NE(surface, nullptr);
    // The window of 760x640 is larger than the dialog, so its full size of 460x560 is seen.
    EXPECT_NEAR(surface->height(), 560, 1);
    EXPECT_NEAR(surface->width(), 460, 1);
    const QImage image = view.grabWindow();  // lays the list out
    // Each row's delete in the error colour and its handle, and the add
    // button, are drawn in their inks.
    for (const models::StickerItem& item : account_->stickers) {
      SCOPED_TRACE(item.id.toStdString());
      EXPECT_NE(velaro::testing::findItem(view.contentItem(), "sticker-row-" + item.id), nullptr);
      for (const QString& icon : {"sticker-delete-icon-" + item.id, "sticker-drag-icon-" + item.id}) {
        EXPECT_TRUE(velaro::testing::drawnIcon(image, velaro::testing::findItem(view.contentItem(), icon), 20))
            << icon.toStdString();
      }
    }
    QQuickItem* bin = velaro::testing::findItem(view.contentItem(), "sticker-delete-icon-" + account_->stickers[0].id);
    // Compared with the theme's current colour, so the same line holds in light and dark.
    EXPECT_EQ(bin->property("color").value<QColor>(), AppTheme::of(engine).property("error").value<QColor>());
    EXPECT_TRUE(velaro::testing::drawnIcon(
        image, velaro::testing::findItem(view.contentItem(), QStringLiteral("sticker-manage-add-icon")), 15));
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir())
                               .filePath(dark ? "sticker-manage-dark.png" : "sticker-manage-light.png")));
    // Dragging changes the stored order, so it waits for the last round, after the picture is
    // taken.
    if (dark) {
      // The top row's handle dragged down by a row and a half lands it second.
      const QStringList before = storedIds();
      QQuickItem* handle = velaro::testing::findItem(view.contentItem(), "sticker-drag-" + before.first());
      ASSERT_NE(handle, nullptr);
      // Mouse events go to the view, so the handle's centre is needed in scene coordinates.
      const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
      QTest::mousePress(&view, Qt::LeftButton, {}, from);
      // Moves in four steps of 24, up to the 96 where the button is released, since a drag is
      // recognised from movement and not from one jump.
      for (int step = 1; step <= 4; ++step) QTest::mouseMove(&view, from + QPoint(0, 24 * step));
      QTest::mouseRelease(&view, Qt::LeftButton, {}, from + QPoint(0, 96));
      settle();
      // The new order is stored some time after the release, so it is waited for.
      EXPECT_TRUE(until([&] { return storedIds() == QStringList{before[1], before[0]}; }));
    }
    dialog->dismiss();
    // Waits until the light dialog is gone, so that the search by name in the dark round finds
    // only the new one.
    await(std::move(closed));
  }
}

}  // namespace
}  // namespace velaro::app::testing
