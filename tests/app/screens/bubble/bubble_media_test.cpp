// The attachments of bubbles over a real state whose relay serves real
// ciphertext: what loads by itself, what a tap loads or opens, voice clips
// through a scripted player, and video frames made from the video.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/screens/scripted_ui_host.h"
#include "media/in_app_viewers.h"
#include "media_fixture.h"
#include "quiet_player.h"
#include "screens/bubble/conversation_bubbles.h"
#include "test_video.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using F = models::Message::Fields;

// Runs message bubbles with attachments against a relay held by the test and checks what is
// downloaded, shown, opened, saved or played. The fixture puts a message into the chat, has
// ConversationBubbles make its model, and the test then calls showMedia for a bubble coming into
// view or openMedia for a tap. Loading is asynchronous, so tests wait on a condition, or call
// settle before claiming that nothing happened. Recorded openings, snacks and confirmations,
// together with the download count per address, show the outcome. The last test checks the picture
// cache alone.
QByteArray jpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x2E7D32));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

// A file that can't be opened reads as empty bytes, so a missing file fails the comparison with
// the expected content and doesn't stop the test.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the system side of opening a file with a recorder and keeps one bubble source for the
// test. Tests may swap the dialogs or add a voice player through source_ before they make their
// bubbles.
class BubbleMediaTest : public MediaTest {
 protected:
  BubbleMediaTest() {
    state().setFileOpener(std::make_unique<media::ChatFileOpener>(
        clock_, [this]() -> QCoro::Task<QString> { co_return openFolder_.path(); },
        [this](QString path, std::optional<QString>) -> QCoro::Task<media::OpenResult> {
          // The content is read during the call because the decrypted copy may be deleted once
          // opening ends; a test that looked later would find just the path.
          opened_.append({path, readFile(path)});
          // openKind_ is read on each opening, so a test can still change the outcome after the
          // constructor has installed this opener.
          co_return media::OpenResult{openKind_, {}};
        }));
    source_ = std::make_unique<ConversationBubbles>(state(), account_, chat(), QString(), clock_, nullptr);
    source_->setFileDialogs(&ui_, {});
  }

  // Each call takes the next message id, so bubbles in one test don't share one. The message goes
  // into the chat first, and the model is made from the chat's own last entry.
  std::unique_ptr<MessageBubbleModel> bubble(const MediaInfo& media) {
    F fields{.id = idOf(++messages_), .at = models::timeFromMilliseconds(clock_.nowMs())};
    fields.media = media;
    chat()->messages().append(models::Message(fields));
    return source_->make(chat()->messages().last());
  }
  // Lets work that should not happen have its chance.
  void settle() {
    // The first round lets queued work run up to any timer it sets, the 2 seconds let such a timer
    // fall due, and the second round runs what that released. Without it a check for "nothing
    // happened" could pass just because the work had not started.
    for (int round = 0; round < 200; ++round) QCoreApplication::processEvents();
    clock_.advance(2'000);
    for (int round = 0; round < 200; ++round) QCoreApplication::processEvents();
  }
  // Returns at once when the state is anything but loading, including idle. It therefore has to
  // follow a call that has already moved the model to loading, unless no load is expected.
  void loaded(const MessageBubbleModel& model) {
    runUntil([&] { return model.mediaState() != u"loading"; });
  }
  QStringList snacks() const {
    QStringList texts;
    for (const auto& [text, ms] : ui_.snacks) texts.append(text);
    return texts;
  }

  // Serves both as the folder the opener is given and as scratch space for saved files and
  // generated videos.
  QTemporaryDir openFolder_;
  QList<std::pair<QString, QByteArray>> opened_;
  media::OpenResult::Kind openKind_ = media::OpenResult::Kind::done;
  ScriptedUiHost ui_;
  std::unique_ptr<ConversationBubbles> source_;
  int messages_ = 0;
};

// Each row changes either the message or the relay's copy, then shows the bubble. A blob missing
// from the relay still counts one download, since the request is made and answered; the oversized
// picture counts none.
TEST_F(BubbleMediaTest, APictureLoadsByItselfOrTellsWhyNot) {
  struct Case {
    const char* name;
    std::function<void(MediaInfo&)> edit;
    const char* state;
    int downloads;
  };
  const Case cases[] = {
      {"a small image loads and shows", {}, "shown", 1},
      {"a large one waits for a tap", [](MediaInfo& m) { m.ct_size = media::kAutoImageBytes + 1; }, "idle",
       0},
      {"gone from the relay", [this](MediaInfo& m) { relayBlobs_.erase(m.url); }, "expired", 1},
      {"altered on the way", [this](MediaInfo& m) { relayBlobs_[m.url][5] ^= 1; }, "failed", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MediaInfo image = served(jpeg(1600, 1200));
    image.width = 1600;
    image.height = 1200;
    // Runs after served has filled in the address, because two rows use it to find the relay's
    // blob. The size row changes just the number in the message: the blob stays small, so the wait
    // for a tap is decided from the stated size.
    if (test.edit) test.edit(image);
    const auto model = bubble(image);
    EXPECT_EQ(model->mediaState(), "idle") << "nothing loads before the bubble shows";
    model->showMedia();
    loaded(*model);
    EXPECT_EQ(model->mediaState(), test.state);
    EXPECT_EQ(downloadsOf(image.url), test.downloads);
    if (QString(test.state) == u"shown") {
      // The source is 1600 wide; a picture kept at full size would give 1600 here and fail.
      EXPECT_EQ(model->picture().value<QImage>().width(), 220) << "decoded at the width it shows";
      EXPECT_EQ(model->body(), "picture");
    } else {
      EXPECT_EQ(model->body(), "file") << "without a thumbnail, a file row until it loads";
    }
  }
}

TEST_F(BubbleMediaTest, WhileLoadingTheBubbleSaysSoAndATapWaits) {
  const MediaInfo image = served(jpeg(64, 64));
  // Holds the relay's answer back so that the loading state lasts long enough to be observed.
  answerDelayMs_ = 5'000;
  const auto model = bubble(image);
  model->showMedia();
  // Events are processed without advancing the clock here, so the request gets under way while its
  // answer is still held back.
  for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(model->mediaState(), "loading");
  // Both a tap and a second showing arrive during the load; neither may start another, which the
  // count of one at the end confirms.
  model->openMedia();
  model->showMedia();
  loaded(*model);
  EXPECT_EQ(model->mediaState(), "shown");
  EXPECT_EQ(downloadsOf(image.url), 1) << "one download for the bubble";
}

TEST_F(BubbleMediaTest, ATapRetriesAFailedPictureAndAnExpiredOneOnlySaysSo) {
  MediaInfo image = served(jpeg(64, 64));
  // Keeps the intact ciphertext so it can go back under the same address. The retry then succeeds
  // on the same model and message, with nothing changed but the relay.
  const QByteArray good = relayBlobs_[image.url];
  relayBlobs_[image.url][5] ^= 1;
  const auto model = bubble(image);
  // The spy is attached before the first load, so its single entry also shows that loading by
  // itself doesn't ask for the viewer.
  QSignalSpy viewer(model.get(), &MessageBubbleModel::openMediaRequested);
  model->showMedia();
  loaded(*model);
  ASSERT_EQ(model->mediaState(), "failed");
  relayBlobs_[image.url] = good;
  model->openMedia();
  EXPECT_EQ(viewer.size(), 1) << "the viewer opens on it";
  loaded(*model);
  EXPECT_EQ(model->mediaState(), "shown") << "and the bubble loads it along";

  const MediaInfo gone = served(jpeg(64, 64));
  relayBlobs_.erase(gone.url);
  const auto expired = bubble(gone);
  expired->showMedia();
  loaded(*expired);
  ASSERT_EQ(expired->mediaState(), "expired");
  expired->openMedia();
  // A repeated request would go out asynchronously, so the count of one means something only after
  // this wait.
  settle();
  EXPECT_EQ(downloadsOf(gone.url), 1) << "an expired blob is not asked for again";
  EXPECT_EQ(snacks(), QStringList{"文件已过期"});
}

TEST_F(BubbleMediaTest, AFileOpensInTheSystemsApplicationAndAnExecutableAsksFirst) {
  // A plain text file goes straight to the opener. It is fetched on the tap and not on showing,
  // and no confirmation is asked.
  const MediaInfo report = served("quarterly numbers", "file", "report.txt");
  const auto file = bubble(report);
  file->showMedia();
  settle();
  EXPECT_EQ(downloadsOf(report.url), 0) << "files never load by themselves";
  file->openMedia();
  runUntil([&] { return !opened_.isEmpty(); });
  EXPECT_TRUE(opened_[0].first.endsWith("/report.txt"));
  EXPECT_EQ(opened_[0].second, "quarterly numbers");
  EXPECT_TRUE(ui_.confirms.isEmpty());

  const MediaInfo setup = served("MZ program", "file", "setup.exe");
  const auto program = bubble(setup);
  // Answers are used in order: the first tap is refused, the second accepted.
  ui_.confirmAnswers = {false, true};
  program->openMedia();
  // Waits for the question and for the load to end, as either alone could be true too early. The
  // settle that follows gives a wrongly started opening time to be recorded.
  runUntil([&] { return !ui_.confirms.isEmpty() && program->mediaState() != u"loading"; });
  settle();
  EXPECT_EQ(ui_.confirms[0].title, "打开可执行文件？");
  EXPECT_EQ(opened_.size(), 1) << "a no opens nothing";
  program->openMedia();
  runUntil([&] { return opened_.size() == 2; });
  EXPECT_EQ(opened_[1].second, "MZ program");
}

TEST_F(BubbleMediaTest, AFileNoApplicationOpensIsOfferedForSaving) {
  QStringList proposed;
  const QString target = QDir(openFolder_.path()).filePath("saved.zip");
  // Replaces the fixture's dialogs. The callback refers to locals of this test, so the test waits
  // for the saved message before it returns.
  source_->setFileDialogs(&ui_, [&](QString name) -> QCoro::Task<std::optional<QString>> {
    proposed.append(name);
    co_return target;
  });
  openKind_ = media::OpenResult::Kind::noApp;
  const MediaInfo archive = served("zip bytes", "file", "notes.zip");
  const auto file = bubble(archive);
  file->openMedia();
  runUntil([&] { return snacks().contains("已保存"); });
  EXPECT_EQ(proposed, QStringList{"notes.zip"});
  EXPECT_EQ(readFile(target), "zip bytes");
  EXPECT_EQ(snacks().first(), "手机上没有能打开这种文件的应用，已改为保存");
  // Checks the path the opener was given, not the saved file: after the fallback to saving, the
  // temporary copy has been removed while the target remains.
  EXPECT_FALSE(QFileInfo::exists(opened_[0].first)) << "the decrypted copy is gone";
}

// Records what the in-app viewers were asked to show.
class RecordingFileViewers final : public media::InAppFileViewers {
 public:
  // Finishes at once and joins kind, name and content into one string, so a single list comparison
  // checks the chosen viewer, its input and the order.
  QCoro::Task<void> showPdf(QByteArray bytes, MediaInfo media) override {
    shown.append("pdf " + media.name + " " + QString::fromUtf8(bytes));
    co_return;
  }
  QCoro::Task<void> showText(QByteArray bytes, MediaInfo media) override {
    shown.append("text " + media.name + " " + QString::fromUtf8(bytes));
    co_return;
  }
  // Receives no media details, so the size is recorded in place of a name.
  QCoro::Task<void> showImage(QByteArray bytes) override {
    shown.append("image " + QString::number(bytes.size()));
    co_return;
  }
  QStringList shown;
};

TEST_F(BubbleMediaTest, APdfOrTextFileNoApplicationOpensShowsInTheAppInsteadOfTheSaveDialog) {
  RecordingFileViewers viewers;
  QStringList proposed;
  source_->setFileDialogs(
      &ui_,
      [&](QString name) -> QCoro::Task<std::optional<QString>> {
        proposed.append(name);
        // Returns no path, since the test needs to know just which name was offered for saving.
        co_return std::nullopt;
      },
      &viewers);
  openKind_ = media::OpenResult::Kind::noApp;
  const auto pdf = bubble(served("%PDF bytes", "file", "report.pdf"));
  pdf->openMedia();
  // Waiting for each file before tapping the next fixes the order of the recorded entries. The .md
  // file is expected in the text viewer, while the .zip reaches the save dialog.
  runUntil([&] { return viewers.shown.size() == 1; });
  const auto text = bubble(served("plain words", "file", "notes.md"));
  text->openMedia();
  runUntil([&] { return viewers.shown.size() == 2; });
  const auto archive = bubble(served("zip bytes", "file", "notes.zip"));
  archive->openMedia();
  runUntil([&] { return proposed.size() == 1; });
  EXPECT_EQ(viewers.shown, (QStringList{"pdf report.pdf %PDF bytes", "text notes.md plain words"}));
  EXPECT_EQ(proposed, QStringList{"notes.zip"}) << "any other file is still offered for saving";
}

TEST_F(BubbleMediaTest, VoiceClipsPlayFromTheRelayAndWarnOfAMutedDevice) {
  QuietPlayback quiet(clock_, true);
  // Set before the bubble is made: the voice form depends on a player being there, and without one
  // an audio message is shown as ordinary media.
  source_->setVoice(&quiet.playback,
                    [this](MediaInfo media) { return state().openMedia(account_, std::move(media)); });
  const MediaInfo clip = served("voice bytes", "audio", "voice_1.m4a");
  const auto voice = bubble(clip);
  ASSERT_EQ(voice->body(), "voice");
  voice->showMedia();
  // Showing the bubble fetches the clip by itself, so this download happens before any tap to
  // play.
  runUntil([&] { return downloadsOf(clip.url) == 1; });
  voice->toggleVoice();
  runUntil([&] { return voice->voiceState() == u"playing"; });
  EXPECT_EQ(snacks(), QStringList{"媒体音量为 0，请调高音量"}) << "warned, and it plays anyway";
  voice->toggleVoice();
  settle();
  EXPECT_EQ(voice->voiceState(), "idle") << "paused";
  EXPECT_EQ(snacks().size(), 1) << "pausing warns of nothing";

  MediaInfo gone = served("old clip", "audio", "voice_2.m4a");
  // This bubble is never shown, so the first toggle makes the request and learns that the clip is
  // gone. The second toggle only reports it, and the count stays at one.
  relayBlobs_.erase(gone.url);
  const auto expired = bubble(gone);
  expired->toggleVoice();
  runUntil([&] { return expired->voiceState() == u"expired"; });
  expired->toggleVoice();
  settle();
  EXPECT_EQ(snacks().last(), "文件已过期");
  EXPECT_EQ(downloadsOf(gone.url), 1);
}

TEST_F(BubbleMediaTest, AVideoWithoutAFrameGetsOneFromTheVideoItself) {
  const QString path = QDir(openFolder_.path()).filePath("clip.mp4");
  // A real encoded clip is needed because the frame and the length are taken from the served
  // bytes; the message carries neither.
  writeTestVideo(path, 160, 120, 25, 25);
  MediaInfo video = served(readFile(path), "video", "clip.mp4");
  video.mime = "video/mp4";
  const auto model = bubble(video);
  EXPECT_TRUE(model->picture().value<QImage>().isNull());
  model->showMedia();
  // Checked before any event is processed, so the flag must be set within showMedia itself.
  // Otherwise the wait below would end at once, before a frame exists.
  EXPECT_TRUE(model->videoWorking()) << "a frame is being made";
  runUntil([&] { return !model->videoWorking(); });
  const QImage frame = model->picture().value<QImage>();
  ASSERT_FALSE(frame.isNull());
  // The clip is narrower than the 220 a picture is shown at, and the frame keeps its own width
  // instead of being enlarged.
  EXPECT_EQ(frame.width(), 160);
  EXPECT_NE(model->videoDuration(), "--:--") << "the probed length";
  EXPECT_FALSE(model->videoWorking());
}

TEST_F(BubbleMediaTest, AlbumTilesLoadTheirPicturesAndFrames) {
  MediaInfo photo = served(jpeg(800, 600));
  const QString path = QDir(openFolder_.path()).filePath("clip.mp4");
  writeTestVideo(path, 160, 120, 10, 25);
  MediaInfo video = served(readFile(path), "video", "clip.mp4");
  video.mime = "video/mp4";
  QList<models::Message> album;
  for (const MediaInfo& media : {photo, video}) {
    F fields{.id = idOf(++messages_), .at = models::timeFromMilliseconds(clock_.nowMs())};
    fields.media = media;
    album.append(models::Message(fields));
  }
  // The input starts from the source's, made for the first message, and gets the album by hand.
  // These messages are never added to the chat, so the model is built directly and not through the
  // fixture's bubble method.
  BubbleInput input = source_->input(album.first());
  input.album = album;
  MessageBubbleModel model(input, clock_, nullptr);
  ASSERT_EQ(model.content(), "album");
  EXPECT_TRUE(model.tilePicture(0).value<QImage>().isNull()) << "no thumbnails came with them";
  model.showMedia();
  // Waits for both tiles together, so the test doesn't depend on whether the photo or the video
  // frame is ready first.
  runUntil([&] {
    return !model.tilePicture(0).value<QImage>().isNull() && !model.tilePicture(1).value<QImage>().isNull();
  });
  EXPECT_EQ(model.tilePicture(0).value<QImage>().width(), 110) << "decoded at the tile's size";
}

// Two tiles take 800 of the 1000 bytes and a third would make 1200, so one has to go. Looking up
// "a" makes it the more recently used, which leaves "b" to be dropped. The 100 by 100 picture
// needs 40,000 bytes, more than the whole bound, and is refused without pushing out what is
// already held.
TEST(PictureCache, KeepsTheMostRecentlyUsedWithinItsBound) {
  QImage tile(10, 10, QImage::Format_ARGB32);  // 400 bytes
  PictureCache cache(1'000);
  cache.put("a", tile);
  cache.put("b", tile);
  ASSERT_TRUE(cache.find("a"));
  cache.put("c", tile);
  EXPECT_TRUE(cache.contains("a"));
  EXPECT_FALSE(cache.contains("b")) << "the least recently used went";
  EXPECT_LE(cache.bytes(), 1'000);
  cache.put("huge", QImage(100, 100, QImage::Format_ARGB32));
  EXPECT_FALSE(cache.contains("huge"));
  EXPECT_TRUE(cache.contains("c"));
}

}  // namespace
}  // namespace velaro::app::testing
