/*
 * Drives a real ComposerModel through scripted devices, sheets and questions, then checks what
 * reached the chat, the outbox, the link history or the snack messages. The fixture wires the
 * composer to a ChatActions over the chat's state, and some tests swap in their own send functions
 * to record the arguments. Entries started by key run in the background, so settleUi() has to
 * follow them before anything is checked, while methods that return a task are awaited directly.
 * Answers must be scripted before the call that consumes them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/screens/scripted_ui_host.h"
#include "app/support/scripted_camera.h"
#include "app/support/scripted_files.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "l10n/localisation.h"
#include "places/location_links.h"
#include "screens/composer/composer_model.h"
#include "scripted_sheets.h"

// The attach menu, picking and pasting, links and contacts of the composer
// of a 1:1 chat over a real state.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// A text measure without fonts: 10 per character, whatever the other two arguments are, so layout
// does not depend on the machine.
double tenEach(const QString& text, double, bool) { return 10.0 * text.size(); }

// Records each request before it fails or answers, so a test can also check calls that went wrong.
// The throw happens inside the coroutine and therefore reaches the caller when the task is
// awaited.
class ScriptedPicker final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind kind, bool multiple) override {
    asked.append({kind, multiple});
    if (fail) throw std::runtime_error("portal gone");
    co_return answer;
  }
  QList<std::pair<PickKind, bool>> asked;
  QList<media::PickedMedia> answer;
  bool fail = false;
};

// Carries only a name and a size, with neither a path nor a reader, which is enough for tests that
// look at the names in the outbox.
media::PickedMedia picked(const QString& name, qint64 size) {
  return {.name = name, .mime = {}, .size = size, .path = {}, .read = {}};
}

// The order of the members matters. The host, sheets, launcher, picker and clipboard come before
// actions_ and composer_, which are handed them, and are destroyed after them. The initialisers
// call state() during construction, before SetUp() would run, so the base class has to have its
// state ready in its constructor.
class ComposerAttachTest : public DemoChatTest {
 protected:
  std::unique_ptr<ComposerModel> composerOf(ChatActions& actions) {
    auto composer = std::make_unique<ComposerModel>(ComposerModel::sendsOf(actions), ComposerModel::looksOf(actions),
                                                    sheets_, ui_, tenEach);
    composer->useDevices({.picker = picker_, .clipboard = clipboard_, .clock = clock_});
    return composer;
  }
  static QStringList labelsOf(const ComposerModel& composer) {
    QStringList labels;
    for (const QVariant& entry : composer.attachEntries()) labels.append(entry.toMap()["label"].toString());
    return labels;
  }
  // Runs the work the composer started and did not await.
  static void settleUi() {
    // One finished step can queue the next, so a single pass may stop halfway through a chain of
    // coroutines. The number of passes is fixed, and nothing here waits for time to go by.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // Flattens the grouped rows, so the tests do not depend on how uploads are gathered into rows.
  QList<QString> pendingNames() const {
    QList<QString> names;
    for (const chat::OutboxRow& row : actions_.pendingOutbox()) {
      for (const media::OutboxItem& item : row) names.append(item.name);
    }
    return names;
  }

  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  ScriptedPicker picker_;
  MemoryClipboard clipboard_;
  ChatActions actions_{{state(), ui_, sheets_, calls_}, account_, peer_};
  std::unique_ptr<ComposerModel> composer_ = composerOf(actions_);
};

TEST_F(ComposerAttachTest, TheMenuFollowsTheConversation) {
  const QStringList shared{"照片和视频", "文件", "网址", "粘贴图片", "分享联系人", "收藏"};
  EXPECT_EQ(labelsOf(*composer_), (shared + QStringList{"PIN 码", "阅后即焚", "置顶发送"}));

  // A burn time takes the pinned sending entry away as long as the toggle is off. It is set back
  // to 0 before the toggle is used, so the toggle is already on when the burn time returns.
  state().setBurnTtl(*chat(), 30);
  EXPECT_EQ(labelsOf(*composer_), (shared + QStringList{"PIN 码", "阅后即焚"}));
  state().setBurnTtl(*chat(), 0);
  composer_->togglePinSend();
  state().setBurnTtl(*chat(), 30);
  // A toggle left on stays reachable, so it can be switched off.
  EXPECT_EQ(labelsOf(*composer_).last(), "置顶发送");

  // With the extra id "b1" the conversation offers neither the PIN entry nor the burn entry, but
  // keeps pinned sending.
  ChatActions notice({state(), ui_, sheets_, calls_}, account_, peer_, "b1");
  EXPECT_EQ(labelsOf(*composerOf(notice)), shared + QStringList{"置顶发送"});
}

TEST_F(ComposerAttachTest, PickedFilesGoToTheOutboxWithoutAQuestionAndAFailingPickerSaysWhy) {
  // The picker was the choice: nothing asks again, whatever a question would get.
  ui_.confirmAnswers = {false, false};
  picker_.answer = {picked("a.png", 10), picked("b.mp4", 20)};
  // The media entry asks the picker for several files at once, the file entry for one. Both facts
  // are checked through picker_.asked below.
  composer_->runAttachEntry("media");
  settleUi();
  EXPECT_EQ(pendingNames(), (QList<QString>{"a.png", "b.mp4"}));
  picker_.answer = {picked("c.pdf", 30)};
  composer_->runAttachEntry("file");
  settleUi();
  EXPECT_EQ(pendingNames(), (QList<QString>{"a.png", "b.mp4", "c.pdf"}));
  EXPECT_TRUE(ui_.confirms.isEmpty());
  EXPECT_EQ(picker_.asked, (QList<std::pair<PickKind, bool>>{{PickKind::media, true}, {PickKind::any, false}}));

  // The snack joins a fixed opening with the text of the exception, so "portal gone" has to come
  // through unchanged.
  picker_.fail = true;
  await(composer_->pickFiles(PickKind::any));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"无法打开：portal gone"});
}

// The open dialog's file types are named in the language shown.
TEST(PickFilter, NamesTheTypesInTheLanguageShown) {
  const struct {
    Lang lang;
    PickKind kind;
    QString start;
  } cases[] = {{Lang::en, PickKind::media, "Photos & videos (*.png "},
               {Lang::en, PickKind::images, "Photos (*.png "},
               {Lang::de, PickKind::images, "Bilder (*.png "},
               {Lang::hans, PickKind::media, "图片与视频 (*.png "}};
  for (const auto& c : cases) {
    setCurrentLang(c.lang);
    const QString filter = pickFilter(c.kind);
    // The language is global. It is set back before the check, so neither a failing case nor the
    // next test runs in the wrong language.
    setCurrentLang(Lang::hans);
    EXPECT_TRUE(filter.startsWith(c.start)) << filter.toStdString();
  }
  EXPECT_EQ(pickFilter(PickKind::any), "") << "any file: the dialog's own";
}

TEST_F(ComposerAttachTest, WhatCtrlVDoesDependsOnTheClipboard) {
  QTemporaryDir folder;
  const QString file = folder.filePath("notes.txt");
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  // 2048 bytes give exactly the "2.0 KB" expected in the question. The file is closed before the
  // paste so that its full size is on disk.
  written.write(QByteArray(2048, 'x'));
  written.close();

  // Files (a folder among them goes silently) ask first, with their sizes.
  clipboard_.files = {folder.path(), file};
  ui_.confirmAnswers = {false};
  await(composer_->pasteNow(0, 0));
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_EQ(ui_.confirms[0].content, "notes.txt  2.0 KB");
  EXPECT_TRUE(ui_.snacks.isEmpty());

  // Text replaces the selection.
  clipboard_.files.clear();
  clipboard_.contents = "big";
  composer_->textEdited("a small cat");
  // The two numbers are the start and end of the selection, the end not included: 2 to 7 covers
  // "small". With -1 for both there is no position, and the text goes to the end.
  await(composer_->pasteNow(2, 7));
  EXPECT_EQ(composer_->text(), "a big cat");
  await(composer_->pasteNow(-1, -1));
  EXPECT_EQ(composer_->text(), "a big catbig");

  // A lone picture is offered and goes as a screenshot, even while the chat burns.
  clipboard_.contents.clear();
  clipboard_.png = "PNG";
  state().setBurnTtl(*chat(), 30);
  QList<QString> sentNames;
  // Starts from the real send functions and replaces just the one for files, so the name and type
  // can be seen without a message going out. Returning std::nullopt reports success. sentNames is
  // captured by reference and has to outlive the composer that holds the function.
  ComposerSends sends = ComposerModel::sendsOf(actions_);
  sends.file = [&](QByteArray, QString name, QString mime, qint64, bool) -> QCoro::Task<std::optional<QString>> {
    sentNames.append(name + " " + mime);
    co_return std::nullopt;
  };
  ComposerModel composer(std::move(sends), ComposerModel::looksOf(actions_), sheets_, ui_, tenEach);
  composer.useDevices({.picker = picker_, .clipboard = clipboard_, .clock = clock_});
  ui_.confirmAnswers = {true};
  await(composer.pasteNow(0, 0));
  EXPECT_EQ(ui_.confirms.last().title, "发送这张图片？");
  // The name is built from the scripted clock, which is why the test can work out the same number
  // afterwards.
  EXPECT_EQ(sentNames, QList<QString>{"screenshot-" + QString::number(clock_.nowMs()) + ".png image/png"});

  // Nothing on the clipboard: nothing happens; asked for a picture: it says so.
  clipboard_.png.clear();
  await(composer.pasteNow(0, 0));
  // Two questions in all: one for the file and one for the picture. Pasting text and pasting
  // nothing asked none.
  EXPECT_EQ(ui_.confirms.size(), 2);
  await(composer.pasteImage());
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"剪贴板里没有图片"});
}

TEST_F(ComposerAttachTest, TheFieldsMenuOffersPastingAPictureOnlyWhileThereIsOne) {
  clipboard_.contents = "text";
  EXPECT_TRUE(composer_->fieldMenuEntries().isEmpty());
  // The text stays on the clipboard, so the entry depends on the picture being there and not on
  // the text being absent.
  clipboard_.png = "PNG";
  const QVariantList entries = composer_->fieldMenuEntries();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].toMap()["label"].toString(), "粘贴图片");
  ui_.confirmAnswers = {false};
  // The field's menu uses the same keys as the attach menu, so one runAttachEntry() serves both.
  composer_->runAttachEntry(entries[0].toMap()["key"].toString());
  settleUi();
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_EQ(ui_.confirms[0].title, "发送这张图片？");
}

// Takes the place of the plain questions of the UI host. It notes what it was shown and gives the
// same answer to files and images, refusing until a test sets answer to true.
class ScriptedSendConfirm final : public SendConfirmSheet {
 public:
  QCoro::Task<bool> confirmFiles(QString title, QList<media::PickedMedia> files) override {
    titles.append(title);
    for (const media::PickedMedia& file : files) names.append(file.name);
    co_return answer;
  }
  QCoro::Task<bool> confirmImage(QString title, QByteArray image) override {
    titles.append(title);
    images.append(image);
    co_return answer;
  }
  bool answer = false;
  QStringList titles;
  QStringList names;
  QList<QByteArray> images;
};

TEST_F(ComposerAttachTest, TheConfirmationsWithPreviewsDecideWhatGoes) {
  ScriptedSendConfirm confirm;
  composer_->useDevices({.picker = picker_, .clipboard = clipboard_, .clock = clock_, .sendConfirm = &confirm});
  QTemporaryDir folder;
  const QString path = folder.filePath("notes.txt");
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write("notes");
  written.close();

  // The same path is sent twice. The refused round leaves the outbox empty although the sheet was
  // shown the file, and the accepted round queues it once.
  await(composer_->sendPaths({path}));
  EXPECT_EQ(confirm.names, QStringList{"notes.txt"});
  EXPECT_TRUE(pendingNames().isEmpty());
  confirm.answer = true;
  await(composer_->sendPaths({path}));
  EXPECT_EQ(pendingNames(), QList<QString>{"notes.txt"});
  EXPECT_TRUE(confirm.titles[0].startsWith("发送给 ")) << confirm.titles[0].toStdString();

  // The image is refused as well, so the sheet receives its bytes but no message appears in the
  // chat.
  confirm.answer = false;
  clipboard_.png = "PNG";
  await(composer_->pasteImage());
  EXPECT_EQ(confirm.titles.last(), "发送这张图片？");
  EXPECT_EQ(confirm.images, QList<QByteArray>{"PNG"});
  EXPECT_TRUE(chat()->messages().isEmpty());
  EXPECT_TRUE(ui_.confirms.isEmpty());  // no plain question besides
}

TEST_F(ComposerAttachTest, ASingleFileFromMemoryMeetsTheLimits) {
  state().setBurnTtl(*chat(), 30);
  const auto read = []() -> QCoro::Task<QByteArray> { co_return QByteArray("x"); };
  // One byte over the limit is enough. The name is that of an image, which a burning chat accepts,
  // so the size is the only reason for this refusal. The second file is tiny and is refused for
  // its kind instead.
  await(composer_->sendPicked("big.png", ComposerModel::kMaxFileBytes + 1, read));
  await(composer_->sendPicked("doc.pdf", 1, read));
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"文件不能超过 200 MB", "阅后即焚只能发文字、图片和语音"}));
  EXPECT_TRUE(chat()->messages().isEmpty());
}

TEST_F(ComposerAttachTest, ASentLinkIsRememberedAndAFailedOneIsNot) {
  sheets_.linkAnswer = chat::LinkCompose{.url = "https://example.org/a", .auth = std::nullopt, .replaces = std::nullopt};
  // Pinned sending covers one message: the link arrives pinned and the toggle is off afterwards.
  composer_->togglePinSend();
  await(composer_->sendLink());
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_TRUE(chat()->messages()[0].link());
  EXPECT_TRUE(chat()->isPinned(chat()->messages()[0].id()));
  EXPECT_FALSE(composer_->pinSend());
  ASSERT_EQ(account_->linkHistory.size(), 1);
  EXPECT_EQ(account_->linkHistory[0].url, "https://example.org/a");

  // Turning the demo flag off leaves a peer whose key has not arrived, so the next link fails. The
  // history must keep its single entry, since it takes in a link only after the send worked.
  peer_->demo = false;
  peer_->markChanged();
  sheets_.linkAnswer->url = "https://example.org/b";
  await(composer_->sendLink());
  EXPECT_EQ(account_->linkHistory.size(), 1);
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"发送失败：对方的密钥还没到"});

  // An empty answer means the sheet was closed. No second message appears.
  sheets_.linkAnswer.reset();  // dismissed
  await(composer_->sendLink());
  EXPECT_EQ(chat()->messages().size(), 1);
}

TEST_F(ComposerAttachTest, AChosenPlaceGoesAsALocationMessage) {
  std::optional<LocationInfo> choice;
  int picks = 0;
  // The composer gets two functions, one that asks for a place and one that sends it. The first
  // captures choice by reference, so the test can change the answer between two runs without
  // offering the location again.
  composer_->offerLocation(
      [&]() -> QCoro::Task<std::optional<LocationInfo>> {
        ++picks;
        co_return choice;
      },
      [this](LocationInfo location, bool pin) { return actions_.sendLocation(std::move(location), pin); });
  const QStringList labels = labelsOf(*composer_);
  ASSERT_TRUE(labels.contains("位置"));
  EXPECT_EQ(labels.indexOf("位置"), labels.indexOf("分享联系人") + 1);

  composer_->runAttachEntry("location");
  settleUi();
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(chat()->messages().isEmpty()) << "closed without a place: nothing goes";

  // The name has 150 characters so that the cut to 100 shows, while the short address passes
  // unchanged.
  choice = LocationInfo{.lat = 39.9087, .lng = 116.3975, .accuracy = 0, .name = QString(150, QChar(u'故')),
                        .addr = "景山前街 4 号"};
  composer_->togglePinSend();
  await(composer_->sendLocation());
  ASSERT_EQ(chat()->messages().size(), 1);
  const models::Message& sent = chat()->messages()[0];
  ASSERT_TRUE(sent.location());
  EXPECT_EQ(sent.location()->name, QString(100, QChar(u'故'))) << "cut as a location message carries it";
  EXPECT_EQ(sent.location()->addr, "景山前街 4 号");
  // The text of the message is a link made from the location as sent, after the cut, and from the
  // current location settings. Comparing it with the uncut choice could give another result.
  EXPECT_EQ(sent.text(), locationFallbackUrl(*sent.location(), state().periphery().locationSettings()));
  EXPECT_TRUE(chat()->isPinned(sent.id())) << "pinned sending applies";
  EXPECT_FALSE(composer_->pinSend());
}

TEST_F(ComposerAttachTest, ALinkDeletedInTheLinkComposerLeavesTheHistory) {
  // The two presets differ in more than the address, and the sheet names the one to forget by its
  // whole value. The deletion has to take effect although no link is sent.
  const models::LinkPreset kept{"https://example.org/kept", "", {}, "", ""};
  const models::LinkPreset gone{"https://example.org/gone", "root", std::chrono::seconds(3600), "", ""};
  account_->linkHistory = {gone, kept};
  sheets_.linksToForget = {gone};
  await(composer_->sendLink());  // dismissed after the deletion
  EXPECT_EQ(account_->linkHistory, QList<models::LinkPreset>{kept});
}

// Awaits the stopPlayback function when one is given, and only then answers, so playback has ended
// before a clip can be sent. An empty answer stands for closing the sheet.
class ScriptedVoiceChanger final : public VoiceChangerSheet {
 public:
  QCoro::Task<std::optional<ChangedVoiceToSend>> open(std::function<QCoro::Task<void>()> stopPlayback) override {
    ++opened;
    if (stopPlayback) co_await stopPlayback();
    co_return answer;
  }
  int opened = 0;
  std::optional<ChangedVoiceToSend> answer;
};

TEST_F(ComposerAttachTest, TheVoiceChangersClipGoesAsAVoiceMessagePinnedWhenAsked) {
  struct Sent {
    QByteArray bytes;
    QString name;
    QString mime;
    qint64 durationMs;
    bool pin;
  };
  QList<Sent> sent;
  // Only the file function and canPinSend are filled in. Entries that need other functions, such
  // as links, contacts, the PIN and the burn time, therefore drop out of the menu, which explains
  // the short list expected below.
  ComposerSends sends;
  sends.file = [&sent](QByteArray bytes, QString name, QString mime, qint64 durationMs,
                       bool pin) -> QCoro::Task<std::optional<QString>> {
    sent.append({bytes, name, mime, durationMs, pin});
    co_return std::nullopt;
  };
  ComposerLooks looks;
  looks.canPinSend = [] { return true; };
  ComposerModel composer(sends, looks, sheets_, ui_, tenEach);
  ScriptedVoiceChanger changer;
  composer.useDevices({.picker = picker_, .clipboard = clipboard_, .clock = clock_, .voiceChanger = &changer});
  EXPECT_EQ(labelsOf(composer), (QStringList{"照片和视频", "文件", "粘贴图片", "变声器", "置顶发送"}));
  EXPECT_FALSE(labelsOf(*composer_).contains("变声器"));  // no voice changer given

  composer.runAttachEntry("voice-changer");  // closed without sending
  settleUi();
  EXPECT_EQ(changer.opened, 1);
  EXPECT_TRUE(sent.isEmpty());

  // The clip carries its own name, type and duration, and each has to reach the send function
  // unchanged. The duration is in milliseconds, so 2300 is 2.3 seconds.
  changer.answer = ChangedVoiceToSend{.voice = {"M4A", "voice_20260101_120000.m4a", "audio/mp4"}, .durationMs = 2300};
  composer.togglePinSend();
  composer.runAttachEntry("voice-changer");
  settleUi();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].bytes, "M4A");
  EXPECT_EQ(sent[0].name, "voice_20260101_120000.m4a");
  EXPECT_EQ(sent[0].mime, "audio/mp4");
  EXPECT_EQ(sent[0].durationMs, 2300);
  EXPECT_TRUE(sent[0].pin);
  EXPECT_FALSE(composer.pinSend());  // a sent message ends pinned sending
}

// Each colour gives different bytes, so tests that need several stickers get pictures that are not
// duplicates of one another.
QByteArray pngOf(QRgb colour) {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

TEST_F(ComposerAttachTest, AStickerIsReadThenSentAndLeavesPinnedSendingAlone) {
  const models::StickerItem stored = await(state().stickers().add(account_, pngOf(qRgb(255, 0, 0)), "image/png"));
  composer_->togglePinSend();

  // This sticker has an id and a hash but no stored picture, so it fails at reading. The stored
  // one gets past that step and fails at sending, which gives the two different messages.
  await(composer_->sendSticker(models::StickerItem{.id = "gone", .mime = "image/png", .hash = "none"}));
  // A demo friend stands for the offline mode: the sticker does not go out.
  await(composer_->sendSticker(stored));
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"表情读取失败", "发送失败：离线模式不能发送文件"}));
  // Links and files switch pinned sending off once they are sent. After these stickers it is still
  // armed.
  EXPECT_TRUE(composer_->pinSend());
}

TEST_F(ComposerAttachTest, AddingStickersStopsAtTheLimit) {
  // Fills the account's list directly, with entries that have no picture behind them, because only
  // their number counts for the limit.
  const auto fillTo = [this](int count) {
    account_->stickers.clear();
    for (int i = 0; i < count; ++i) {
      account_->stickers.append({.id = QString::number(i), .mime = "image/png", .hash = QString::number(i)});
    }
  };
  picker_.answer.clear();
  // Eight pictures in eight shades are more than the five free places left in the second round.
  // Each reader keeps its own copy of the bytes, since png ends with the loop round.
  for (int i = 0; i < 8; ++i) {
    const QByteArray png = pngOf(qRgb(i * 20, 0, 0));
    picker_.answer.append({.name = QString("p%1.png").arg(i), .mime = {}, .size = png.size(), .path = {},
                           .read = [png]() -> QCoro::Task<QByteArray> { co_return png; }});
  }
  // A full list is noticed before the picker opens, so nothing is asked. With 295 stickers there
  // is room for 300 - 295 = 5, and the other three pictures are left out without a further
  // message.
  fillTo(300);
  await(composer_->addStickers());
  EXPECT_TRUE(picker_.asked.isEmpty());
  fillTo(295);
  await(composer_->addStickers());
  EXPECT_EQ(picker_.asked, (QList<std::pair<PickKind, bool>>{{PickKind::images, true}}));
  EXPECT_EQ(account_->stickers.size(), 300);
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"最多添加 300 个表情", "已添加 5 个表情"}));
}

TEST_F(ComposerAttachTest, EachPickedStickerThatCannotGoSaysSo) {
  const models::StickerItem first = await(state().stickers().add(account_, pngOf(qRgb(255, 0, 0)), "image/png"));
  const models::StickerItem second = await(state().stickers().add(account_, pngOf(qRgb(0, 255, 0)), "image/png"));
  // The stickers went straight into the state and not through the composer, so it is refreshed
  // before its page is read.
  composer_->refresh();
  StickerPageModel& page = *composer_->stickers();
  EXPECT_EQ(page.title(), "我的表情 2/300");
  page.startSelecting();
  page.tap(first.id);
  page.tap(second.id);
  // Two picked stickers give two messages, one for each failure. Selecting ends even though
  // neither was sent.
  await(page.sendPickedNow());
  // A demo friend stands for the offline mode: neither goes out, each says so.
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"发送失败：离线模式不能发送文件", "发送失败：离线模式不能发送文件"}));
  EXPECT_FALSE(page.selecting());
}

TEST_F(ComposerAttachTest, TheManagementAddsThroughTheComposersPicker) {
  // Opening the management hands the sheet a function for adding stickers, which the scripted
  // sheet keeps. The test calls it later in place of a button in that dialog.
  composer_->stickers()->manage();
  settleUi();
  ASSERT_EQ(sheets_.stickerAdds.size(), 1);
  for (int i = 0; i < 2; ++i) {
    const QByteArray png = pngOf(qRgb(0, 0, i * 100));
    picker_.answer.append({.name = QString("s%1.png").arg(i), .mime = {}, .size = png.size(), .path = {},
                           .read = [png]() -> QCoro::Task<QByteArray> { co_return png; }});
  }
  QObject dialog;
  await(sheets_.stickerAdds.first()(&dialog));
  EXPECT_EQ(picker_.asked, (QList<std::pair<PickKind, bool>>{{PickKind::images, true}}));
  EXPECT_EQ(account_->stickers.size(), 2);
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"已添加 2 个表情"});

  // Once the composer is gone its add flow does nothing.
  composer_.reset();
  await(sheets_.stickerAdds.first()(&dialog));
  EXPECT_EQ(picker_.asked.size(), 1);
}

// The phone's attachment panel: the same actions as tiles, in its order.
TEST_F(ComposerAttachTest, ThePanelsTilesFollowTheConversationAndEachClosesThePanel) {
  const auto keysOf = [](const ComposerModel& composer) {
    QStringList keys;
    for (const QVariant& tile : composer.panelTiles()) keys.append(tile.toMap()["key"].toString());
    return keys;
  };
  // A missing tile and an inactive one both give false, so a check for false says something only
  // once the key is known to be there.
  const auto activeOf = [](const ComposerModel& composer, const QString& key) {
    for (const QVariant& tile : composer.panelTiles()) {
      if (tile.toMap()["key"] == key) return tile.toMap()["active"].toBool();
    }
    return false;
  };
  EXPECT_EQ(keysOf(*composer_),
            (QStringList{"gallery", "pin", "burn", "file", "link", "contacts", "favorite", "pin-send"}));
  ChatActions notice({state(), ui_, sheets_, calls_}, account_, peer_, "b1");
  EXPECT_EQ(keysOf(*composerOf(notice)), (QStringList{"gallery", "file", "link", "contacts", "favorite", "pin-send"}));

  // The panel has to be open first, otherwise the check that the tile closes it would prove
  // nothing.
  composer_->togglePanel();
  EXPECT_TRUE(composer_->panelOpen());
  composer_->runPanelTile("pin-send");
  EXPECT_FALSE(composer_->panelOpen()) << "every tile closes the panel first";
  EXPECT_TRUE(activeOf(*composer_, "pin-send"));
  state().setBurnTtl(*chat(), 30);
  EXPECT_TRUE(activeOf(*composer_, "burn"));
  EXPECT_EQ(keysOf(*composer_).last(), "pin-send") << "armed pinned sending stays so it can be switched off";
  // The tile is listed, as the line before shows, but does not light up. Arming and being in
  // effect are two separate things here.
  EXPECT_FALSE(activeOf(*composer_, "pin-send")) << "a burn time allows no pinned sending";

  picker_.answer = {picked("a.png", 10)};
  // Run once with a burn time and once without, so that the picker's record shows both kinds in
  // order.
  composer_->runPanelTile("gallery");
  settleUi();
  state().setBurnTtl(*chat(), 0);
  composer_->runPanelTile("gallery");
  settleUi();
  EXPECT_EQ(picker_.asked, (QList<std::pair<PickKind, bool>>{{PickKind::images, true}, {PickKind::media, true}}))
      << "with a burn time the gallery offers pictures only";
}

TEST_F(ComposerAttachTest, TheCameraTileAsksPhotoOrVideoUnlessOnlyPicturesMayGo) {
  ScriptedCamera camera;
  // Builds its own composer, since the one of the fixture has no camera. The camera tile takes the
  // first place in the panel.
  auto composer = std::make_unique<ComposerModel>(ComposerModel::sendsOf(actions_), ComposerModel::looksOf(actions_),
                                                  sheets_, ui_, tenEach);
  composer->useDevices({.picker = picker_, .clipboard = clipboard_, .clock = clock_, .camera = &camera});
  ASSERT_FALSE(composer->panelTiles().isEmpty());
  EXPECT_EQ(composer->panelTiles().first().toMap()["key"], "camera");
  EXPECT_EQ(composer->panelTiles().first().toMap()["label"], "拍照");

  // Dismissed, then a photo, then a video this camera cannot record.
  sheets_.cameraModeAnswers = {std::nullopt, false, true};
  for (int i = 0; i < 3; ++i) {
    composer->runPanelTile("camera");
    settleUi();
  }
  EXPECT_EQ(sheets_.cameraModesAsked, 3);
  EXPECT_EQ(camera.photos, 1);
  EXPECT_EQ(camera.videos, 1);
  EXPECT_EQ(pendingNames(), QList<QString>{"IMG_1.jpg"});
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"无法打开：这台设备不能录视频"});

  // With a burn time only pictures go: the photo is taken without asking.
  state().setBurnTtl(*chat(), 30);
  composer->runPanelTile("camera");
  settleUi();
  EXPECT_EQ(sheets_.cameraModesAsked, 3);
  EXPECT_EQ(camera.photos, 2);

  camera.broken = true;
  composer->runPanelTile("camera");
  settleUi();
  EXPECT_EQ(ui_.snackTexts().last(), "无法打开：没有找到摄像头") << "no camera is told, nothing stands in";
  // The two pending items are the photo from before the burn time and the one taken during it. The
  // broken camera added none.
  EXPECT_EQ(pendingNames().size(), 2);
}

TEST_F(ComposerAttachTest, PanelsExcludeEachOtherAndBackClosesThem) {
  // The result tells whether there was a panel to close, which lets the caller pass the back
  // gesture on when there was none.
  EXPECT_FALSE(composer_->closePanels()) << "with none open the back goes through";
  composer_->togglePanel();
  composer_->toggleEmoji();
  EXPECT_FALSE(composer_->panelOpen());
  EXPECT_TRUE(composer_->emojiOpen());
  composer_->togglePanel();
  EXPECT_TRUE(composer_->panelOpen());
  EXPECT_FALSE(composer_->emojiOpen());
  EXPECT_TRUE(composer_->closePanels());
  EXPECT_FALSE(composer_->panelOpen());
}

TEST(ComposerPanelLabel, APartInParenthesesAtTheEndGoesOnALineOfItsOwn) {
  // A part moves to its own line only when it ends the label, is not empty and has text before it.
  // Both ASCII and full-width parentheses count. In "a (b (c))" the outer pair is the one removed,
  // which leaves "b (c)" whole on the second line.
  const std::pair<QString, QString> cases[] = {
      {"阅后即焚", "阅后即焚"},          {"网址（带登录）", "网址\n带登录"}, {"Link (login)", "Link\nlogin"},
      {"(only)", "(only)"},              {"a (b) c", "a (b) c"},            {"文件（）", "文件（）"},
      {"a (b (c))", "a\nb (c)"},
  };
  for (const auto& [label, shown] : cases) EXPECT_EQ(ComposerModel::panelTileLabel(label), shown) << label.toStdString();
}

}  // namespace
}  // namespace velaro::app::testing
