/*
 * Builds the confirmation's model directly to check kinds, preview sizes and rows, then asks the
 * whole question through WindowSendConfirm and answers it on the dialog that appears. The files
 * are really written to a temporary folder, since previews and sizes come from their contents. The
 * host runs on a virtual clock.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/media/test_image.h"
#include "runtime/virtual_clock.h"
#include "screens/composer/composer_devices.h"
#include "screens/composer/send_confirm_dialog_model.h"
#include "screens/composer/window_send_confirm.h"
#include "support/qt_await.h"

// The confirmation before files or a pasted picture are sent.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using app::testing::pngOf;
using velaro::testing::await;

class SendConfirm : public ::testing::Test {
 protected:
  // Closes the file before picking it, so that all its bytes are on disk when they are looked at.
  media::PickedMedia file(const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    return pickedFile(path);
  }
  QTemporaryDir folder;
  VirtualClock clock;
  WindowUiHost ui{clock};
};

TEST_F(SendConfirm, TheKindComesFromTheNamesType) {
  // The ending counts in either case, and a name without one is a plain file.
  const std::pair<const char*, const char*> cases[] = {
      {"a.PNG", "image"}, {"b.mp4", "video"}, {"c.mp3", "audio"}, {"d.pdf", "file"}, {"plain", "file"},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(SendConfirmDialogModel::mediaKind(name), kind) << name;
}

TEST_F(SendConfirm, OnePictureIsPreviewedFittedInsideItsBoxAndNeverEnlarged) {
  // Scaling keeps the proportions: 1000x500 is limited by the width of 420, 300x960 by the height
  // of 320, which makes it 100 wide. An empty size means no preview.
  const struct {
    const char* what;
    media::PickedMedia file;
    QSize preview;
  } cases[] = {
      {"wide", file("wide.png", pngOf(1000, 500)), QSize(420, 210)},
      {"tall", file("tall.png", pngOf(300, 960)), QSize(100, 320)},
      {"small", file("small.png", pngOf(100, 50)), QSize(100, 50)},
      {"not a picture inside", file("broken.png", "not a png"), QSize()},
      {"not a picture", file("notes.txt", "text"), QSize()},
  };
  for (const auto& c : cases) {
    SendConfirmDialogModel model("发送给 Ann", {c.file}, nullptr);
    EXPECT_TRUE(model.single()) << c.what;
    EXPECT_EQ(model.previewSize(), c.preview) << c.what;
    EXPECT_EQ(model.width(), 480) << c.what;
  }
  // A pasted picture gets a wider dialog and more height: the square is 420 high, where a file's
  // preview ends at 320.
  SendConfirmDialogModel pasted("发送这张图片？", pngOf(1040, 1040), nullptr);
  EXPECT_TRUE(pasted.single());
  EXPECT_TRUE(pasted.rows().isEmpty());
  EXPECT_EQ(pasted.previewSize(), QSize(420, 420));
  EXPECT_EQ(pasted.width(), 568);
}

TEST_F(SendConfirm, SeveralFilesAreRowsWithNameSizeAndKind) {
  SendConfirmDialogModel model("发送 2 个文件", {file("a.jpg", pngOf(4, 4)), file("b.pdf", QByteArray(2048, 'x'))}, nullptr);
  EXPECT_FALSE(model.single());
  const QVariantList rows = model.rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].toMap()["name"].toString(), "b.pdf");
  EXPECT_EQ(rows[1].toMap()["size"].toString(), "2.0 KB");
  EXPECT_EQ(rows[0].toMap()["kind"].toString(), "image");
  EXPECT_EQ(rows[1].toMap()["kind"].toString(), "file");
}

TEST_F(SendConfirm, OnlyAnExplicitSendConfirms) {
  WindowSendConfirm confirm(ui);
  // The newest dialog is the last row, so this must be called after the question has been asked.
  const auto top = [this] {
    return qobject_cast<SendConfirmDialogModel*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1));
  };
  // The task is kept and awaited only after the answer; awaiting it at once would wait for a
  // button nobody presses.
  auto sending = confirm.confirmFiles("发送文件", {file("a.txt", "a")});
  top()->send();
  EXPECT_TRUE(await(std::move(sending)));
  auto cancelled = confirm.confirmImage("发送这张图片？", pngOf(4, 4));
  top()->cancel();
  EXPECT_FALSE(await(std::move(cancelled)));
  auto dismissed = confirm.confirmFiles("发送文件", {file("a.txt", "a")});
  top()->dismiss();
  EXPECT_FALSE(await(std::move(dismissed)));
}

}  // namespace
}  // namespace velaro::app
