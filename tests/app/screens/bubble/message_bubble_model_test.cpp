// The bubble's view model: taps, hover, the menus and what leaves it as a
// key; the desktop message menu over the UI host.
#include "screens/bubble/message_bubble_model.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/screens/scripted_ui_host.h"
#include "app/support/message_factory.h"
#include "quiet_player.h"
#include "runtime/virtual_clock.h"
#include "screens/bubble/message_menu_model.h"
#include "screens/bubble/window_message_menu.h"
#include "screens/kit/menu_model.h"
#include "screens/kit/window_ui_host.h"
#include "scripted_menus.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using F = models::Message::Fields;


QByteArray thumbnail() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

MessageOptions textOptions() {
  MenuFacts facts;
  facts.now = message().at();
  facts.mine = {QStringLiteral("😊")};
  return messageOptions(message(), facts);
}

class BubbleModel : public ::testing::Test {
 protected:
  std::unique_ptr<MessageBubbleModel> make(BubbleInput input) {
    return std::make_unique<MessageBubbleModel>(std::move(input), clock, &menus);
  }
  BubbleInput withOptions(const std::function<void(F&)>& edit = {}) {
    BubbleInput input{.message = message(edit)};
    input.options = textOptions();
    return input;
  }
  // Lets detached menu coroutines finish.
  static void settle() { QCoreApplication::processEvents(); }

  VirtualClock clock;
  ScriptedMenus menus;
};

TEST_F(BubbleModel, RightClickOpensTheMenuWithReactionsAndPassesTheKeyOn) {
  auto bubble = make(withOptions());
  QSignalSpy chosen(bubble.get(), &MessageBubbleModel::actionChosen);
  menus.answers = {QStringLiteral("react:👍"), std::nullopt, QStringLiteral("copy")};

  bubble->menuAt(40, 50);
  settle();
  ASSERT_EQ(menus.calls.size(), 1);
  EXPECT_EQ(menus.calls[0].kind, "message");
  EXPECT_EQ(menus.calls[0].at, QPointF(40, 50));
  EXPECT_EQ(menus.calls[0].reactions, quickReactions());
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), "react:👍");

  bubble->menuAt(40, 50);
  settle();
  EXPECT_EQ(chosen.size(), 1) << "a dismissed menu chooses nothing";

  bubble->more(300, 20, 36, 32);
  settle();
  ASSERT_EQ(menus.calls.size(), 3);
  EXPECT_EQ(menus.calls[2].kind, "actions") << "more shows the entries alone";
  EXPECT_EQ(menus.calls[2].at, QPointF(300, 56)) << "4 px under the button";
  EXPECT_EQ(menus.calls[2].ids, textOptions().ids());
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_EQ(chosen[1][0].toString(), "copy");
}

TEST_F(BubbleModel, WithoutOptionsThePaneOpensItsOwnMenu) {
  auto bubble = make({.message = message()});
  QSignalSpy requested(bubble.get(), &MessageBubbleModel::menuRequested);
  bubble->menuAt(10, 20);
  bubble->more(100, 20, 36, 32);
  ASSERT_EQ(requested.size(), 2);
  EXPECT_EQ(requested[0][0].toReal(), 10);
  EXPECT_EQ(requested[1][1].toReal(), 56);
  EXPECT_TRUE(requested[0][2].toBool()) << "a right click asks for the reactions too";
  EXPECT_FALSE(requested[1][2].toBool()) << "more asks for the entries alone";
  EXPECT_TRUE(menus.calls.isEmpty());
}

TEST_F(BubbleModel, NoticesAndCallNotesHaveNoMenuOrBar) {
  for (const auto& edit : std::initializer_list<std::function<void(F&)>>{
           [](F& f) { f.recalled = true; }, [](F& f) { f.call = models::CallNote{}; }}) {
    BubbleInput input = withOptions(edit);
    auto bubble = make(std::move(input));
    QSignalSpy requested(bubble.get(), &MessageBubbleModel::menuRequested);
    bubble->menuAt(1, 1);
    settle();
    EXPECT_TRUE(menus.calls.isEmpty());
    EXPECT_TRUE(requested.isEmpty());
    EXPECT_FALSE(bubble->hoverBarMap().value("shown").toBool());
  }
}

TEST_F(BubbleModel, AMenuAnsweredAfterTheBubbleIsGoneEmitsNothing) {
  // The menu stays open until the test answers it.
  class OpenMenu final : public MessageMenuHost {
   public:
    QCoro::Task<std::optional<QString>> messageMenu(QPointF, MessageOptions) override {
      co_await clock.sleep(1000);
      co_return QStringLiteral("copy");
    }
    QCoro::Task<std::optional<QString>> actionMenu(QPointF, QList<MessageAction>) override {
      co_return std::nullopt;
    }
    VirtualClock clock;
  } open;
  auto bubble = std::make_unique<MessageBubbleModel>(withOptions(), clock, &open);
  int chosen = 0;
  QObject::connect(bubble.get(), &MessageBubbleModel::actionChosen, [&] { ++chosen; });
  bubble->menuAt(1, 1);
  bubble.reset();
  open.clock.advance(1000);
  EXPECT_EQ(chosen, 0);
}

TEST_F(BubbleModel, RightClickOnSelectedTextLeavesItToTheCopyToolbar) {
  auto bubble = make(withOptions());
  bubble->textPressed(true, true);
  EXPECT_FALSE(bubble->textReleased(false, 5, 5)) << "over a selection";
  bubble->textPressed(true, false);
  EXPECT_TRUE(bubble->textReleased(false, 5, 5)) << "on unselected text";
  bubble->textPressed(false, false);
  EXPECT_FALSE(bubble->textReleased(false, 5, 5)) << "a left click";
  bubble->textPressed(true, false);
  EXPECT_FALSE(bubble->textReleased(true, 5, 5)) << "another button still held";
  EXPECT_FALSE(bubble->textReleased(false, 5, 5)) << "the flag is cleared on every release";
  settle();
  EXPECT_EQ(menus.calls.size(), 1);
}

TEST_F(BubbleModel, HoverHidesOnlyAfterThePointerStaysAwayFor150Ms) {
  auto bubble = make(withOptions());
  QSignalSpy changes(bubble.get(), &MessageBubbleModel::hoveredChanged);
  bubble->enter();
  EXPECT_TRUE(bubble->hovered());
  bubble->leave();
  clock.advance(100);
  bubble->enter();  // onto the bar
  clock.advance(500);
  EXPECT_TRUE(bubble->hovered());
  EXPECT_EQ(changes.size(), 1);
  bubble->leave();
  clock.advance(149);
  EXPECT_TRUE(bubble->hovered());
  clock.advance(1);
  EXPECT_FALSE(bubble->hovered());
  EXPECT_EQ(changes.size(), 2);
  bubble->leave();
  clock.advance(150);
  EXPECT_EQ(changes.size(), 2) << "leaving twice hides once";
}

TEST_F(BubbleModel, BarButtonsSendOnlyWhatTheyOffer) {
  auto bubble = make(withOptions());
  QSignalSpy chosen(bubble.get(), &MessageBubbleModel::actionChosen);
  bubble->barAction("react:😊");
  bubble->barAction("reply");
  bubble->barAction("forward");
  bubble->barAction("react:🙈");
  bubble->barAction("delete");
  QStringList keys;
  for (const auto& args : chosen) keys.append(args[0].toString());
  EXPECT_EQ(keys, (QStringList{"react:😊", "reply", "forward"}));
  const QVariantList reactions = bubble->hoverBarMap().value("reactions").toList();
  ASSERT_EQ(reactions.size(), 6);
  EXPECT_EQ(reactions[0].toMap().value("value"), "👍");
  EXPECT_TRUE(reactions[5].toMap().value("mine").toBool()) << "my 😊 is marked";

  BubbleInput broadcast{.message = message([](F& f) { f.media = media("image"); })};
  broadcast.handlers.forward = true;
  auto withoutOptions = make(std::move(broadcast));
  QSignalSpy forwarded(withoutOptions.get(), &MessageBubbleModel::forwardRequested);
  withoutOptions->barAction("forward");
  withoutOptions->barAction("reply");
  EXPECT_EQ(forwarded.size(), 1);
}

TEST_F(BubbleModel, TapsOnlyWhereThePaneHandlesThem) {
  BubbleInput locked{.message = message([](F& f) {
                       f.sealed = QByteArray("x");
                       f.pinHint = "生日";
                     }),
                     .locked = true};
  auto without = make(locked);
  QSignalSpy noPin(without.get(), &MessageBubbleModel::openPinRequested);
  EXPECT_FALSE(without->tappable());
  without->tap();
  EXPECT_TRUE(noPin.isEmpty());

  locked.handlers.openPin = true;
  auto with = make(locked);
  QSignalSpy pin(with.get(), &MessageBubbleModel::openPinRequested);
  EXPECT_TRUE(with->tappable());
  with->tap();
  EXPECT_EQ(pin.size(), 1);
  EXPECT_EQ(with->text(), "带 PIN 码的消息，点击输入");
  EXPECT_EQ(with->details().value("pinHint"), "提示：生日");

  BubbleInput card{.message = message([](F& f) { f.card = CardInfo{"S-ann", "ann", "", "", "Ann"}; })};
  EXPECT_FALSE(make(card)->tappable()) << "a pane without a card viewer opens no card";
  card.handlers.showCard = true;
  auto openable = make(card);
  QSignalSpy shown(openable.get(), &MessageBubbleModel::showCardRequested);
  EXPECT_TRUE(openable->tappable());
  openable->tap();
  EXPECT_EQ(shown.size(), 1);

  BubbleInput call{.message = message([](F& f) {
                     f.call = models::CallNote{false, true, models::CallNoteStatus::missed, 0};
                   })};
  auto note = make(call);
  QSignalSpy noCall(note.get(), &MessageBubbleModel::callRequested);
  note->tapCallNote();
  EXPECT_TRUE(noCall.isEmpty()) << "the backup view gives no call back";
  EXPECT_FALSE(note->callNote().value("clickable").toBool());
  call.handlers.call = true;
  auto callable = make(call);
  QSignalSpy calls(callable.get(), &MessageBubbleModel::callRequested);
  callable->tapCallNote();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_TRUE(calls[0][0].toBool()) << "a video call calls back with video";
  EXPECT_TRUE(callable->callNote().value("missed").toBool());

  BubbleInput sealedImage{.message = message([](F& f) {
                            f.media = media("image");
                            f.burnTtl = 5;
                            f.out = true;
                          })};
  sealedImage.handlers.openMedia = true;
  auto burnImage = make(sealedImage);
  QSignalSpy viewer(burnImage.get(), &MessageBubbleModel::openMediaRequested);
  burnImage->openMedia();
  EXPECT_TRUE(viewer.isEmpty()) << "burn-after-reading media never goes to the viewer";
}

TEST_F(BubbleModel, ABurningMessageCountsDownInPlace) {
  BubbleInput input{.message = message([&](F& f) {
                      f.burnTtl = 10;
                      f.at = models::timeFromMilliseconds(clock.nowMs());
                      f.openedAt = f.at;
                    })};
  QuietPlayback quiet(clock);
  input.playback = &quiet.playback;
  auto bubble = make(std::move(input));
  EXPECT_EQ(bubble->content(), "burnContent");
  EXPECT_EQ(bubble->timeLineMap().value("countdown"), "10 秒后销毁");
  QSignalSpy changes(bubble.get(), &MessageBubbleModel::changed);
  clock.advance(3000);
  EXPECT_EQ(changes.size(), 3);
  EXPECT_EQ(bubble->timeLineMap().value("countdown"), "7 秒后销毁");

  bubble->update({.message = message()});
  changes.clear();
  clock.advance(3000);
  EXPECT_TRUE(changes.isEmpty()) << "the ticking stops once the message no longer burns";
}

// Records what a burning attachment must never reach.
struct BurnWitness final : media::InAppFileViewers {
  QCoro::Task<void> showPdf(QByteArray, MediaInfo) override {
    ++shown;
    co_return;
  }
  QCoro::Task<void> showText(QByteArray, MediaInfo) override {
    ++shown;
    co_return;
  }
  QCoro::Task<void> showImage(QByteArray) override {
    ++shown;
    co_return;
  }
  int shown = 0;
  int filesDecrypted = 0;
};

TEST_F(BubbleModel, BurningContentShowsInItsBubbleOnlyAndLeavesWithTheBurn) {
  QuietPlayback quiet(clock);
  BurnWitness witness;
  QTemporaryDir temp;
  QStringList handedOn;
  media::ChatFileOpener files(
      clock, [&]() -> QCoro::Task<QString> { co_return temp.path(); },
      [&](QString path, std::optional<QString>) -> QCoro::Task<media::OpenResult> {
        handedOn.append(path);
        co_return media::OpenResult{};
      });
  auto access = std::make_shared<MediaAccess>();
  access->open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return thumbnail(); };
  access->openFile = [&](MediaInfo) -> QCoro::Task<QString> {
    ++witness.filesDecrypted;
    co_return temp.filePath("copy");
  };
  access->files = &files;
  access->fileViewers = &witness;
  access->pickSaveTarget = [](QString) -> QCoro::Task<std::optional<QString>> {
    ADD_FAILURE() << "a burning attachment offered for saving";
    co_return std::nullopt;
  };
  const auto burning = [&](const char* kind) {
    BubbleInput input{.message = message([&](F& f) {
                        f.media = media(kind);
                        f.media->url = QString::fromLatin1(kind);
                        f.burnTtl = 10;
                        f.at = models::timeFromMilliseconds(clock.nowMs());
                        f.openedAt = f.at;
                      })};
    input.playback = &quiet.playback;
    input.mediaAccess = access;
    input.handlers.openMedia = true;
    return input;
  };

  const BubbleInput pictureInput = burning("image");
  auto picture = make(pictureInput);
  ASSERT_EQ(picture->content(), "burnContent");
  QSignalSpy viewer(picture.get(), &MessageBubbleModel::openMediaRequested);
  picture->openMedia();
  velaro::testing::spinUntil([&] { return access->pictures->contains("image"); });
  EXPECT_EQ(picture->body(), "picture") << "decrypted into the bubble";
  picture->openMedia();
  QCoreApplication::processEvents();
  EXPECT_TRUE(viewer.isEmpty()) << "no media viewer";
  EXPECT_EQ(witness.shown, 0) << "no picture of its own either";

  // The burn replaces the message by its stub: the decoded picture goes too.
  picture->update({.message = pictureInput.message.toBurned(models::BurnEnd::viewed)});
  EXPECT_FALSE(access->pictures->contains("image"));

  for (const char* kind : {"video", "file"}) {
    auto bubble = make(burning(kind));
    EXPECT_EQ(bubble->body(), "file") << kind << ": its name only";
    bubble->openMedia();
    QCoreApplication::processEvents();
    EXPECT_EQ(witness.filesDecrypted, 0) << kind << ": never decrypted to a file";
    EXPECT_TRUE(handedOn.isEmpty()) << kind << ": never handed to another program";
  }
}

TEST_F(BubbleModel, NudgeLinesNameThePeopleAndOpenThemByClick) {
  const auto nudge = [](F& f) {
    f.id = "nudge-7";
    f.system = true;
    f.text = "旧的文字";
    f.mentions = {"ann-sid", "me"};
  };
  BubbleInput named{.message = message(nudge)};
  named.nameOf = [](const QString& sid) {
    return sid == u"ann-sid" ? QStringLiteral("Ann") : QStringLiteral("?");
  };
  named.mySid = QStringLiteral("me");
  auto bubble = make(named);
  ASSERT_EQ(bubble->form(), MessageBubbleModel::BubbleForm::NudgeNote);
  QStringList names;
  for (const QVariant& piece : bubble->nudgePieces()) {
    if (!piece.toMap().value("sid").toString().isEmpty())
      names.append(piece.toMap().value("text").toString());
  }
  EXPECT_EQ(names, (QStringList{"Ann"})) << "the current name, not the stored text";
  QSignalSpy opened(bubble.get(), &MessageBubbleModel::personOpened);
  bubble->openPerson("ann-sid");
  bubble->openPerson("stranger");
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0][0].toString(), "ann-sid");

  auto unnamed = make({.message = message(nudge)});
  EXPECT_EQ(unnamed->form(), MessageBubbleModel::BubbleForm::Notice);
  EXPECT_EQ(unnamed->noticeText(), "旧的文字");
  EXPECT_TRUE(unnamed->nudgePieces().isEmpty());
}

TEST_F(BubbleModel, VoiceClipsPlayThroughTheListsPlayback) {
  QuietPlayback quiet(clock);
  const auto clip = [](const char* url) {
    return message([&](F& f) {
      f.text.clear();
      f.media = media("audio");
      f.media->url = url;
      f.media->name = "voice_1.m4a";
      f.media->duration_ms = 3000;
    });
  };
  ScriptedUiHost ui;
  ui.confirmAnswers = {true};
  QTemporaryDir temp;
  QStringList opened;
  media::ChatFileOpener files(
      clock, [&]() -> QCoro::Task<QString> { co_return temp.path(); },
      [&](QString path, std::optional<QString>) -> QCoro::Task<media::OpenResult> {
        opened.append(path);
        co_return media::OpenResult{};
      });
  auto access = std::make_shared<MediaAccess>();
  access->files = &files;
  access->ui = &ui;
  BubbleInput first{.message = clip("blob-1")};
  first.playback = &quiet.playback;
  first.loadClip = QuietPlayback::direct();
  first.mediaAccess = access;
  BubbleInput second = first;
  second.message = clip("blob-2");
  auto one = make(first);
  auto two = make(second);
  EXPECT_EQ(one->content(), "voice");
  QSignalSpy voiceChanges(two.get(), &MessageBubbleModel::voiceChanged);

  one->toggleVoice();
  velaro::testing::spinUntil([&] { return one->voiceState() == "playing"; });
  EXPECT_EQ(two->voiceState(), "idle") << "only the clip that plays shows it";
  EXPECT_FALSE(voiceChanges.isEmpty()) << "every bubble of the list hears the change";
  two->toggleVoice();
  velaro::testing::spinUntil([&] { return two->voiceState() == "playing"; });
  EXPECT_EQ(one->voiceState(), "idle");

  quiet.player->unplayable = true;
  one->toggleVoice();
  velaro::testing::spinUntil([&] { return !opened.isEmpty(); });
  ASSERT_EQ(ui.confirms.size(), 1) << "another application only after the user's yes";
  EXPECT_EQ(ui.confirms[0].content, "用系统中的其他应用打开这段语音？");
  QFile copy(opened[0]);
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "blob-1") << "the clip's bytes go to another application";

  ui.confirmAnswers = {false};
  one->toggleVoice();
  velaro::testing::spinUntil([&] { return ui.confirms.size() == 2; });
  QCoreApplication::processEvents();
  EXPECT_EQ(opened.size(), 1) << "a no keeps the clip here";

  BubbleInput silent = first;
  silent.playback = nullptr;
  EXPECT_EQ(make(silent)->content(), "media") << "without a player a clip shows as a file";
}

TEST_F(BubbleModel, TheElementThatDrawsTheContent) {
  QuietPlayback quiet(clock);
  const auto burning = [&](F& f) {
    f.burnTtl = 30;
    f.at = models::timeFromMilliseconds(clock.nowMs());
    f.openedAt = f.at;
  };
  struct Case {
    const char* name;
    std::function<void(F&)> edit;
    bool player;
    const char* body;
  };
  const Case cases[] = {
      {"text", {}, false, "text"},
      {"picture",
       [](F& f) {
         f.media = media("image", "猫");
         f.media->thumb = thumbnail();
       },
       false, "picture"},
      {"picture without a thumbnail", [](F& f) { f.media = media("image"); }, false, "file"},
      {"picture whose thumbnail is broken",
       [](F& f) {
         f.media = media("image");
         f.media->thumb = "not a picture";
       },
       false, "file"},
      {"video", [](F& f) { f.media = media("video"); }, false, "picture"},
      {"file", [](F& f) { f.media = media("file"); }, false, "file"},
      {"voice with a player", [](F& f) { f.media = media("audio"); }, true, "voice"},
      {"voice without a player", [](F& f) { f.media = media("audio"); }, false, "file"},
      {"opened burn text", burning, true, "burnContent"},
      {"opened burn picture",
       [&](F& f) {
         burning(f);
         f.media = media("image");
         f.media->thumb = thumbnail();
       },
       true, "picture"},
      {"opened burn voice",
       [&](F& f) {
         burning(f);
         f.media = media("audio");
       },
       true, "voice"},
      {"card",
       [](F& f) {
         f.card = CardInfo{"s", "ann", "", "", ""};
       },
       false, "card"},
  };
  for (const Case& c : cases) {
    BubbleInput input{.message = message(c.edit)};
    if (c.player) input.playback = &quiet.playback;
    EXPECT_EQ(make(std::move(input))->body(), c.body) << c.name;
  }
}

TEST_F(BubbleModel, ANoteOpensOnceAtATimeWhereThePaneOpensNotes) {
  const auto note = [](const char* name) {
    return [name](F& f) {
      f.media = media("file");
      f.media->name = QString::fromUtf8(name);
      f.media->mime = QStringLiteral("application/vnd.sorvani.note");
    };
  };
  BubbleInput without{.message = message(note("周末.snote"))};
  EXPECT_EQ(make(std::move(without))->body(), "file");

  BubbleInput input{.message = message(note("周末.snote"))};
  input.handlers.openNote = true;
  auto bubble = make(std::move(input));
  EXPECT_EQ(bubble->body(), "note");
  EXPECT_EQ(bubble->noteTitle(), "周末");
  QSignalSpy opened(bubble.get(), &MessageBubbleModel::openNoteRequested);
  bubble->openMedia();
  EXPECT_EQ(opened.count(), 1);
  bubble->setNoteOpening(true);
  bubble->openMedia();
  EXPECT_EQ(opened.count(), 1);
  bubble->setNoteOpening(false);
  bubble->openMedia();
  EXPECT_EQ(opened.count(), 2);

  BubbleInput plain{.message = message(note("周末.txt"))};
  plain.handlers.openNote = true;
  EXPECT_EQ(make(std::move(plain))->noteTitle(), "周末.txt");
}

TEST_F(BubbleModel, ATranslationRunsThenShowsAndFoldsByClick) {
  BubbleInput running{.message = message()};
  running.translating = true;
  auto bubble = make(running);
  EXPECT_TRUE(bubble->details().value("translating").toBool());
  bubble->toggleTranslation();
  EXPECT_FALSE(bubble->details().value("translationCollapsed").toBool()) << "no folding while it runs";

  bubble->update({.message = message([](F& f) { f.tr = "hello"; })});
  EXPECT_EQ(bubble->details().value("translation").toString(), "hello");
  bubble->toggleTranslation();
  EXPECT_TRUE(bubble->details().value("translationCollapsed").toBool());
  bubble->update({.message = message([](F& f) { f.tr = "hello"; })});
  EXPECT_TRUE(bubble->details().value("translationCollapsed").toBool()) << "a refresh keeps it folded";
  bubble->toggleTranslation();
  EXPECT_FALSE(bubble->details().value("translationCollapsed").toBool());

  auto voice = make({.message = message([](F& f) {
    f.text.clear();
    f.media = media("audio");
    f.stt = "晚上见";
  })});
  voice->toggleTranscript();
  EXPECT_TRUE(voice->details().value("transcriptCollapsed").toBool());
}

TEST_F(BubbleModel, ReactionChipsMarkMine) {
  BubbleInput input{.message = message()};
  input.reactions = {{QStringLiteral("👍"), {QStringLiteral("me"), QStringLiteral("ann")}},
                     {QStringLiteral("OK"), {QStringLiteral("ann")}}};
  input.mySid = QStringLiteral("me");
  input.nameOf = [](const QString& sid) { return sid == u"ann" ? QStringLiteral("Ann") : QStringLiteral("?"); };
  input.options = textOptions();
  auto bubble = make(std::move(input));
  const QVariantList chips = bubble->reactions();
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[0].toMap().value("count").toInt(), 2);
  EXPECT_TRUE(chips[0].toMap().value("mine").toBool());
  EXPECT_FALSE(chips[1].toMap().value("mine").toBool());
  EXPECT_EQ(chips[0].toMap().value("names"), "我, Ann") << "mine first, then the others";
  EXPECT_EQ(chips[1].toMap().value("names"), "Ann");

  QSignalSpy chosen(bubble.get(), &MessageBubbleModel::actionChosen);
  bubble->tapReaction(QStringLiteral("👍"));
  bubble->tapReaction(QStringLiteral("😭"));  // no chip of it
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), "react:👍") << "the pane toggles it";
}

TEST(MessageMenu, ChoosingAnEntryOrAReaction) {
  MessageOptions options = textOptions();
  MessageMenuModel byEntry({0, 0}, options, nullptr);
  byEntry.choose(1);
  EXPECT_EQ(byEntry.result()->toString(), options.actions[1].id);

  MessageMenuModel byReaction({0, 0}, options, nullptr);
  EXPECT_TRUE(byReaction.reactions()[5].toMap().value("mine").toBool());
  byReaction.react("😊");
  EXPECT_EQ(byReaction.result()->toString(), "react:😊") << "my own reaction still returns its key";

  MessageMenuModel outside({0, 0}, options, nullptr);
  outside.choose(99);
  EXPECT_FALSE(outside.isOpen());
  EXPECT_FALSE(outside.result().has_value());
  MessageMenuModel unknown({0, 0}, options, nullptr);
  unknown.react("🙈");
  EXPECT_FALSE(unknown.result().has_value());
}

TEST(MessageMenu, PlainMenuWithoutReactionsAndNothingForNoEntries) {
  VirtualClock clock;
  WindowUiHost ui(clock);
  WindowMessageMenu menus(ui);

  EXPECT_EQ(velaro::testing::await(menus.messageMenu({1, 1}, {})), std::nullopt);
  EXPECT_EQ(ui.dialogList()->rowCount(), 0) << "an empty list shows nothing";

  MessageOptions plain = textOptions();
  plain.reactions.clear();
  auto chosen = menus.messageMenu({10, 20}, plain);
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_EQ(ui.dialogList()->at(0)->kind(), "menu");
  qobject_cast<MenuModel*>(ui.dialogList()->at(0))->choose(plain.actions.size() - 1);
  EXPECT_EQ(velaro::testing::await(std::move(chosen)), "delete");

  auto reacted = menus.messageMenu({10, 20}, textOptions());
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_EQ(ui.dialogList()->at(0)->kind(), "messageMenu");
  qobject_cast<MessageMenuModel*>(ui.dialogList()->at(0))->react("👍");
  EXPECT_EQ(velaro::testing::await(std::move(reacted)), "react:👍");

  auto dismissed = menus.messageMenu({10, 20}, textOptions());
  QCoreApplication::processEvents();
  ui.dialogList()->at(0)->dismiss();
  EXPECT_EQ(velaro::testing::await(std::move(dismissed)), std::nullopt);
}

}  // namespace
}  // namespace velaro::app::testing
