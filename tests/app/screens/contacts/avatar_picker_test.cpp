// The avatar editor of a friend and of the own account: its tiles, when
// "保存" is enabled and what saving sets; and its dialog, light and dark,
// drawing the 36 preset pictures and the friend's own picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickView>
#include <QSignalSpy>
#include <algorithm>

#include "app/screens/dialog_layer_view.h"
#include "contacts_fixture.h"
#include "runtime/virtual_clock.h"
#include "screens/contacts/avatar_picker_model.h"
#include "support/build_paths.h"
#include "support/png_bytes.h"
#include "support/quick_find.h"
#include "ui/preset_avatars.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QStringList pickedTiles(const AvatarPickerModel& editor) {
  QStringList picked;
  for (const QVariant& tile : editor.tiles()) {
    if (tile.toMap().value("picked").toBool()) picked << tile.toMap().value("value").toString();
  }
  return picked;
}

// The part of the window's picture that the item covers.
QImage pictureOf(const QImage& window, QQuickItem* item) {
  const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  const qreal ratio = window.devicePixelRatio();
  return window.copy(QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect());
}

// The avatar element of a tile.
QQuickItem* avatarOf(QQuickItem* tile) {
  for (QQuickItem* child : tile->childItems()) {
    if (child->property("showsPicture").isValid()) return child;
  }
  return nullptr;
}

// Whether it draws a picture rather than the generated letter.
bool showsPicture(QQuickItem* avatar) { return avatar && avatar->property("showsPicture").toBool(); }

// The middle of a round picture, clear of the corners where a picked
// tile's ring and the dialog show, drawn 8 x 8.
QImage middleOf(const QImage& picture) {
  const int side = picture.width() * 6 / 10;
  return picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side)
      .scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How far two round pictures are apart: the sum of their middles' colour
// channel differences, so the same picture drawn at two sizes comes out
// close and two different ones far apart.
int distance(const QImage& a, const QImage& b) {
  const QImage small = middleOf(a);
  const QImage other = middleOf(b);
  int sum = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const QColor p = small.pixelColor(x, y);
      const QColor q = other.pixelColor(x, y);
      sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
    }
  }
  return sum;
}

// Scrolls the list the item sits in so that it shows; the window's picture.
QImage shownWith(QQuickView& view, QQuickItem* item) {
  for (QQuickItem* above = item->parentItem(); above; above = above->parentItem()) {
    if (!above->property("contentY").isValid()) continue;
    const QPointF at = item->mapToItem(above, QPointF(0, 0));
    const qreal contentY = above->property("contentY").toReal();
    if (at.y() < 0 || at.y() + item->height() > above->height())
      above->setProperty("contentY", contentY + at.y());
    break;
  }
  QCoreApplication::processEvents();
  return view.grabWindow();
}

using AvatarPicker = ContactsTest;

TEST_F(AvatarPicker, AFriendsEditorOffersTheDefaultAndThePresetsAndSavesTheOverride) {
  peer_->peerAvatar = QStringLiteral("monster_07");
  const struct {
    const char* what;
    QString override;
    QString pick;
    bool canSave;
    QString saved;
  } cases[] = {
      {"no change", "monster_03", "monster_03", false, "monster_03"},
      {"the default clears the override", "monster_03", "", true, ""},
      {"a preset over the friend's own", "", "monster_36", true, "monster_36"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    peer_->avatar = c.override;
    AvatarPickerModel editor(state(), peer_);
    EXPECT_EQ(editor.title(), "编辑头像");
    const QVariantList tiles = editor.tiles();
    ASSERT_EQ(tiles.size(), 37) << "no picture tile for a friend";
    EXPECT_EQ(tiles[0].toMap().value("value"), "");
    EXPECT_EQ(tiles[0].toMap().value("tooltip"), "默认");
    EXPECT_EQ(tiles[0].toMap().value("face").toMap().value("picked"), "monster_07") << "the friend's own choice";
    EXPECT_EQ(tiles[1].toMap().value("value"), "monster_01");
    EXPECT_EQ(tiles[36].toMap().value("value"), "monster_36");
    EXPECT_EQ(pickedTiles(editor), QStringList{c.override});
    EXPECT_FALSE(editor.canSave());

    editor.pick(c.pick);
    editor.pick(pictureAvatarValue());  // not offered: nothing happens
    EXPECT_EQ(editor.canSave(), c.canSave);
    EXPECT_EQ(editor.preview().value("picked"), c.pick.isEmpty() ? "monster_07" : c.pick);
    editor.save();
    EXPECT_EQ(peer_->avatar, c.saved);
    EXPECT_EQ(editor.isOpen(), !c.canSave) << "a save closes it; without a change there is none";
  }
}

TEST_F(AvatarPicker, TheOwnEditorStartsOnThePictureAndAPresetRemovesIt) {
  account_->setAvatarImage(QByteArray("old picture"));
  AvatarPickerModel editor(state(), account_);
  const QVariantList tiles = editor.tiles();
  ASSERT_EQ(tiles.size(), 38);
  EXPECT_EQ(tiles[0].toMap().value("tooltip"), "相册");
  EXPECT_TRUE(tiles[0].toMap().value("hasPicture").toBool());
  EXPECT_EQ(tiles[0].toMap().value("face").toMap().value("picture"), QByteArray("old picture"));
  EXPECT_EQ(pickedTiles(editor), QStringList{pictureAvatarValue()});
  EXPECT_NE(pictureAvatarValue(), "photo");

  QSignalSpy wanted(&editor, &AvatarPickerModel::pictureWanted);
  editor.pick(pictureAvatarValue());
  EXPECT_EQ(wanted.size(), 1) << "the host picks and crops a picture";
  EXPECT_FALSE(editor.canSave()) << "tapping the picture tile alone changes nothing";
  editor.takePicture(QByteArray("new picture"));
  EXPECT_TRUE(editor.canSave()) << "a new picture while the picture tile is chosen";
  editor.pick(QStringLiteral("monster_05"));
  editor.save();
  EXPECT_EQ(account_->avatar, "monster_05");
  EXPECT_FALSE(account_->avatarImage().has_value());
}

TEST_F(AvatarPicker, TheOwnEditorSavesACroppedPicture) {
  account_->avatar = QStringLiteral("monster_02");
  AvatarPickerModel editor(state(), account_);
  EXPECT_EQ(pickedTiles(editor), QStringList{"monster_02"});
  EXPECT_FALSE(editor.tiles()[0].toMap().value("hasPicture").toBool());
  editor.takePicture(QByteArray("cropped"));
  EXPECT_EQ(pickedTiles(editor), QStringList{pictureAvatarValue()});
  editor.save();
  EXPECT_EQ(account_->avatar, "");
  EXPECT_EQ(account_->avatarImage(), std::optional(QByteArray("cropped")));
}

TEST_F(AvatarPicker, TheDialogIsDrawnLightAndDark) {
  VirtualClock clock;
  WindowUiHost ui(clock);
  QQmlEngine engine;
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  WindowUiHost::install(engine, ui);
  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(900, 700);
  QDir().mkpath(velaro::testing::screensDir());
  peer_->avatar = QStringLiteral("monster_04");
  WindowFriendAvatarEditor editor(state(), ui);
  for (const bool dark : {false, true}) {
    QQuickItem* layer = showDialogLayer(engine, view, dark);
    ASSERT_NE(layer, nullptr);
    editor.editAvatar(account_, peer_);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.dialogList()->rowCount(), 1);
    QQuickItem* save = velaro::testing::findItem(layer, QStringLiteral("avatar-picker-save"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    ASSERT_NE(velaro::testing::findItem(layer, QStringLiteral("avatar-tile-monster_04")), nullptr);
    const QImage image = view.grabWindow();
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir())
                               .filePath(dark ? QStringLiteral("avatar-picker-dark.png")
                                              : QStringLiteral("avatar-picker-light.png"))));
    qobject_cast<AvatarPickerModel*>(ui.dialogList()->at(0))->cancel();
    QCoreApplication::processEvents();
  }
}

// A friend who sent a picture, and a preset the user chose for them: the
// choice shows, the default tile keeps the friend's own picture in view,
// and every preset tile is a picture of its own.
TEST_F(AvatarPicker, TheThirtySixPresetsAreDifferentPicturesBesideTheFriendsOwn) {
  VirtualClock clock;
  WindowUiHost ui(clock);
  QQmlEngine engine;
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  WindowUiHost::install(engine, ui);
  QQuickView view(&engine, nullptr);
  view.setResizeMode(QQuickView::SizeRootObjectToView);
  view.resize(900, 760);
  QImage own(64, 64, QImage::Format_RGB32);
  own.fill(QColor(220, 20, 30));
  peer_->setPeerAvatarImage(velaro::testing::pngBytes(own));
  peer_->avatar = QStringLiteral("monster_04");
  WindowFriendAvatarEditor editor(state(), ui);
  QQuickItem* layer = showDialogLayer(engine, view, false);
  ASSERT_NE(layer, nullptr);
  editor.editAvatar(account_, peer_);
  QCoreApplication::processEvents();
  const QImage window = view.grabWindow();
  QDir().mkpath(velaro::testing::screensDir());
  window.save(QDir(velaro::testing::screensDir()).filePath(QStringLiteral("avatar-picker-presets.png")));

  QQuickItem* preview = velaro::testing::findItem(layer, QStringLiteral("avatar-picker-preview"));
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(showsPicture(preview)) << "the chosen preset, not a letter";
  const QImage chosen = pictureOf(window, preview);

  QQuickItem* byDefault = velaro::testing::findItem(layer, QStringLiteral("avatar-tile-"));
  ASSERT_NE(byDefault, nullptr);
  ASSERT_TRUE(showsPicture(avatarOf(byDefault)));
  const QImage ownTile = pictureOf(window, avatarOf(byDefault));
  EXPECT_EQ(ownTile.pixelColor(ownTile.width() / 2, ownTile.height() / 2), QColor(220, 20, 30))
      << "the default tile shows the friend's own picture";

  QList<std::pair<QString, QImage>> presets;
  for (const QString& id : presetAvatars()) {
    QQuickItem* tile = velaro::testing::findItem(layer, QStringLiteral("avatar-tile-") + id);
    ASSERT_NE(tile, nullptr) << id.toStdString();
    QQuickItem* avatar = avatarOf(tile);
    ASSERT_TRUE(showsPicture(avatar)) << id.toStdString() << " draws its picture";
    presets.append({id, pictureOf(shownWith(view, avatar), avatar)});
  }
  const auto nearest = std::min_element(presets.begin(), presets.end(), [&](const auto& a, const auto& b) {
    return distance(chosen, a.second) < distance(chosen, b.second);
  });
  EXPECT_EQ(nearest->first, "monster_04") << "the preview is the chosen preset";
  // The same picture at the two sizes, as the measure for "alike".
  const int sameAtTwoSizes = distance(chosen, presets[3].second);  // monster_04
  for (qsizetype a = 0; a < presets.size(); ++a) {
    for (qsizetype b = a + 1; b < presets.size(); ++b) {
      EXPECT_GT(distance(presets[a].second, presets[b].second), 2 * sameAtTwoSizes)
          << presets[a].first.toStdString() << " looks like " << presets[b].first.toStdString();
    }
  }
  // Closed as a user leaves it: one still open when the window goes never answers.
  ui.dialogList()->at(0)->dismiss();
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace velaro::app::testing
