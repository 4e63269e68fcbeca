// The avatar editor of a friend and of the own account: its tiles, when
// "保存" is enabled and what saving sets; and its dialog, light and dark.
#include <gtest/gtest.h>

#include <QDir>
#include <QQuickView>
#include <QSignalSpy>

#include "app/screens/dialog_layer_view.h"
#include "contacts_fixture.h"
#include "runtime/virtual_clock.h"
#include "screens/contacts/avatar_picker_model.h"
#include "support/build_paths.h"
#include "support/quick_find.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QStringList pickedTiles(const AvatarPickerModel& editor) {
  QStringList picked;
  for (const QVariant& tile : editor.tiles()) {
    if (tile.toMap().value("picked").toBool()) picked << tile.toMap().value("value").toString();
  }
  return picked;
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

}  // namespace
}  // namespace velaro::app::testing
