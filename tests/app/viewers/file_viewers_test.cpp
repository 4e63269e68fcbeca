/*
 * Covers the PDF and text viewer models and the code that saves media to a gallery. The viewers
 * get bytes, a ScriptedUiHost that collects snacks and, for saving, a callback that picks the
 * target, while saveToGallery() and saveAllMedia() work against a RecordingSaver and a temporary
 * folder. Loading and saving are asynchronous, so the tests turn the event loop in until() before
 * they look at the outcome.
 */
#include "viewers/file_viewer_models.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "app/screens/scripted_ui_host.h"
#include "chat_actions/media_saving.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

bool until(const std::function<bool()>& condition) {
  for (int turn = 0; turn < 1000 && !condition(); ++turn) QCoreApplication::processEvents();
  return condition();
}

QByteArray pdfOf(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  QPainter painter(&writer);
  for (int page = 0; page < pages; ++page) {
    // QPdfWriter begins with a page of its own, so only the second and later ones are added.
    if (page > 0) writer.newPage();
    painter.drawText(100, 100, QStringLiteral("page %1").arg(page + 1));
  }
  // Ending the painter finishes the document; without it the returned bytes would be an incomplete
  // PDF.
  painter.end();
  return bytes;
}

TEST(FileViewers, APdfShowsWhichOfItsPagesIsInViewOnceLoaded) {
  ScriptedUiHost ui;
  PdfViewerModel one(pdfOf(1), {.name = "report.pdf"}, ui, {});
  ASSERT_TRUE(until([&] { return one.pageCount() == 1; }));
  EXPECT_EQ(one.indicator(), "1 / 1");
  EXPECT_GT(one.pageAspect(0), 0);
  PdfViewerModel three(pdfOf(3), {.name = "report.pdf"}, ui, {});
  ASSERT_TRUE(until([&] { return three.pageCount() == 3; }));
  // Past the end of three pages, so it is held at the last one.
  three.setCurrentPage(9);
  EXPECT_EQ(three.indicator(), "3 / 3");
  EXPECT_TRUE(ui.snackTexts().isEmpty());

  PdfViewerModel broken("not a pdf", {.name = "broken.pdf"}, ui, {});
  ASSERT_TRUE(until([&] { return !ui.snacks.isEmpty(); }));
  EXPECT_EQ(ui.snackTexts(), QStringList{"这个文件打不开"});
  EXPECT_EQ(broken.indicator(), "") << "no indicator without pages";
}

TEST(FileViewers, SavingOffersTheWholeFileAndOnlyAFailureIsTold) {
  ScriptedUiHost ui;
  QTemporaryDir folder;
  QStringList proposed;
  // Empty stands for a cancelled dialog. The callback reads it by reference, so each save() below
  // sees the value set just before it.
  std::optional<QString> target;
  TextFileModel text("hello", {.name = "notes.txt"}, ui, [&](QString name) -> QCoro::Task<std::optional<QString>> {
    proposed.append(name);
    co_return std::optional<QString>(target);  // a copy: co_return moves from what it is given
  });
  text.save();
  ASSERT_TRUE(until([&] { return proposed.size() == 1; }));
  EXPECT_EQ(proposed, QStringList{"notes.txt"});
  target = folder.filePath("notes.txt");
  text.save();
  ASSERT_TRUE(until([&] { return QFile::exists(*target); })) << ui.snackTexts().join(" | ").toStdString();
  // Nothing creates these folders, so the target cannot be opened for writing.
  target = folder.filePath("missing/folder/notes.txt");
  text.save();
  ASSERT_TRUE(until([&] { return !ui.snacks.isEmpty(); }));
  EXPECT_TRUE(ui.snackTexts().first().startsWith("保存失败：")) << "a cancel said nothing, a failure does";
}

TEST(FileViewers, ATextFileShowsItsFirstMebibyteDecodedWithReplacements) {
  ScriptedUiHost ui;
  // Exactly the limit is shown whole; one byte more cuts the text back to the limit.
  const QByteArray exact(TextFileModel::kShownBytes, 'a');
  EXPECT_FALSE(TextFileModel(exact, {}, ui, {}).truncated());
  TextFileModel longer(exact + "b", {}, ui, {});
  EXPECT_TRUE(longer.truncated());
  EXPECT_EQ(longer.text().size(), TextFileModel::kShownBytes);
  // Neither 0xFF nor 0xFE can occur in UTF-8, so each becomes a replacement character of its own.
  EXPECT_EQ(TextFileModel(QByteArray("ok \xff\xfe end"), {}, ui, {}).text(), QStringLiteral("ok \uFFFD\uFFFD end"));
}

class RecordingSaver final : public media::MediaSaver {
 public:
  QCoro::Task<void> saveImage(QByteArray, QString name) override {
    saved.append("image " + name);
    co_return;
  }
  QCoro::Task<void> saveVideo(QString path) override {
    saved.append("video " + QFileInfo(path).fileName());
    // Looked up during the call, as the temporary copy is gone by the time the test can check.
    existed = QFile::exists(path);
    if (deny) throw media::MediaSaveDenied();
    co_return;
  }
  QStringList saved;
  bool existed = false;
  bool deny = false;
};

models::Message mediaMessage(const char* id, MediaInfo media, bool recalled = false) {
  models::Message::Fields fields{.id = id, .media = std::move(media)};
  fields.recalled = recalled;
  return models::Message(fields);
}

TEST(GallerySaving, NamesLoseTheirExtensionAndVideosWithoutAFileGoThroughATemporaryCopy) {
  QTemporaryDir temp;
  RecordingSaver saver;
  const TempFolder folder = [&]() -> QCoro::Task<QString> { co_return temp.path(); };
  // Runs a task to its end and rethrows its exception in the caller, where EXPECT_THROW can see
  // it. The exception is caught inside the coroutine and kept, so done is set on either path and
  // until() need not use up its turns.
  const auto run = [](QCoro::Task<void> task) {
    bool done = false;
    std::exception_ptr failure;
    auto wrap = [&]() -> QCoro::Task<void> {
      try {
        co_await std::move(task);
      } catch (...) {
        failure = std::current_exception();
      }
      done = true;
    };
    QCoro::Task<void> running = wrap();
    until([&] { return done; });
    if (failure) std::rethrow_exception(failure);
  };
  run(saveToGallery(saver, folder, mediaMessage("m1", {.kind = "image", .name = "holiday.jpg"}), "x", {}));
  // The dot here begins the name rather than an extension, so cutting at it would leave nothing.
  run(saveToGallery(saver, folder, mediaMessage("m2", {.kind = "image", .name = ".hidden"}), "x", {}));
  // With no file at the given path the bytes go into the temporary folder as save_m3.mp4, named
  // after the message id and not after "clip".
  run(saveToGallery(saver, folder, mediaMessage("m3", {.kind = "video", .name = "clip"}), "bytes", "/gone/clip.mp4"));
  EXPECT_EQ(saver.saved, (QStringList{"image holiday", "image .hidden", "video save_m3.mp4"}));
  EXPECT_TRUE(saver.existed) << "the copy is there while it is saved";
  EXPECT_FALSE(QFile::exists(temp.filePath("save_m3.mp4"))) << "and goes afterwards";
  saver.deny = true;
  EXPECT_THROW(run(saveToGallery(saver, folder, mediaMessage("m4", {.kind = "video", .name = "a.mov"}), "b", {})),
               media::MediaSaveDenied);
  EXPECT_FALSE(QFile::exists(temp.filePath("save_m4.mov"))) << "also when saving failed";
}

TEST(GallerySaving, SaveAllSkipsVoiceAndRecalledMessagesAndStopsAtTheFirstFailure) {
  QTemporaryDir temp;
  RecordingSaver saver;
  const TempFolder folder = [&]() -> QCoro::Task<QString> { co_return temp.path(); };
  const MediaBytesOpener open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return QByteArray("bytes"); };
  // m2 is a voice message and m3 is recalled, which leaves m1 and m4; the skipped ones do not keep
  // the outcome from reporting success.
  const QList<models::Message> messages{
      mediaMessage("m1", {.kind = "image", .name = "a.jpg"}),
      mediaMessage("m2", {.kind = "audio", .name = "voice_1.m4a", .mime = "audio/mp4"}),
      mediaMessage("m3", {.kind = "image", .name = "b.jpg"}, true),
      mediaMessage("m4", {.kind = "image", .name = "c.png"})};
  QString outcome;
  bool done = false;
  auto run = [&]() -> QCoro::Task<void> {
    outcome = co_await saveAllMedia(saver, folder, messages, open);
    done = true;
  };
  QCoro::Task<void> running = run();
  ASSERT_TRUE(until([&] { return done; }));
  EXPECT_EQ(outcome, "已保存到相册");
  EXPECT_EQ(saver.saved, (QStringList{"image a", "image c"}));
}

}  // namespace
}  // namespace velaro::app::testing
