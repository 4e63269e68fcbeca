// The bubble's decision tables: form, notice text, content kind, bare or
// framed, the time line, the hover bar, the reply quote and the call note.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

#include "app/support/message_factory.h"
#include "l10n/localisation.h"
#include "screens/bubble/bubble_content.h"
#include "screens/bubble/bubble_form.h"
#include "screens/bubble/bubble_look.h"
#include "screens/bubble/hover_bar.h"
#include "screens/bubble/media_text.h"
#include "screens/bubble/reply_quote.h"
#include "screens/bubble/time_line.h"
#include "services/calls/call_notes.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Message;
using F = Message::Fields;

// Checks the functions that turn a message into what its bubble shows: they take plain values and
// return plain values, with no window or relay involved. Most tests are tables whose rows hold an
// edit to a factory message, the surrounding facts and the expected result. The form is settled
// first, then content kind, tap, frame and time line, and later tests cover sizes, colours, the
// hover bar, quotes and calls. Expected texts are in simplified Chinese, so they depend on the
// current language, which one test changes and puts back.
void recalled(F& f) { f.recalled = true; }

// The rows fix which rule wins when several apply. A blocked sender hides a call, a recall and
// plain text behind the same notice, but a system message keeps its own text even then. A recall
// names the member when a sender is given and says "对方" when the name is empty.
TEST(BubbleForm, ChoiceAndNoticeText) {
  struct Case {
    const char* name;
    std::function<void(F&)> edit;
    bool blocked;
    bool namesKnown;
    const char* sender;
    BubbleForm form;
    const char* notice;  // for the notice pill
  };
  // A default call note is enough, because the form depends on the note being present and not on
  // its status or length.
  const auto call = [](F& f) { f.call = models::CallNote{}; };
  // Unlike the plain system rows, which stay notices even with names known, this message gets its
  // own form when names are known. Without them it falls back to a notice showing its stored text.
  const auto nudge = [](F& f) {
    f.system = true;
    f.id = "nudge-1";
    f.text = "A 拍了拍 B";
  };
  const Case cases[] = {
      {"plain text", {}, false, false, "", BubbleForm::Regular, ""},
      {"call", call, false, false, "", BubbleForm::CallNote, ""},
      {"call of a blocked sender", call, true, false, "", BubbleForm::Notice, "已屏蔽的消息"},
      {"nudge with names", nudge, false, true, "", BubbleForm::NudgeNote, ""},
      {"nudge without names", nudge, false, false, "", BubbleForm::Notice, "A 拍了拍 B"},
      {"system",
       [](F& f) {
         f.system = true;
         f.text = "群名已修改";
       },
       false, true, "", BubbleForm::Notice, "群名已修改"},
      {"blocked system keeps its text",
       [](F& f) {
         f.system = true;
         f.text = "群名已修改";
       },
       true, true, "", BubbleForm::Notice, "群名已修改"},
      {"own recall",
       [](F& f) {
         f.recalled = true;
         f.out = true;
       },
       false, false, "", BubbleForm::Notice, "你撤回了一条消息"},
      {"peer recall in 1:1", recalled, false, false, "", BubbleForm::Notice, "对方撤回了一条消息"},
      {"member recall", recalled, false, true, "Ann", BubbleForm::Notice, "Ann 撤回了一条消息"},
      {"blocked member recall", recalled, true, true, "Ann", BubbleForm::Notice, "已屏蔽的消息"},
      {"burned", [](F& f) { f.burned = models::BurnEnd::viewed; }, false, false, "", BubbleForm::Notice,
       "阅后即焚消息已销毁"},
      {"blocked text", {}, true, true, "Ann", BubbleForm::Notice, "已屏蔽的消息"},
  };
  for (const Case& c : cases) {
    const Message m = message(c.edit);
    EXPECT_EQ(bubbleForm(m, c.blocked, c.namesKnown), c.form) << c.name;
    // The notice column is compared for notice rows alone; the other forms leave it empty, and
    // their text isn't asked for.
    if (c.form == BubbleForm::Notice) {
      EXPECT_EQ(noticeText(m, c.blocked, QString::fromUtf8(c.sender)), QString::fromUtf8(c.notice)) << c.name;
    }
  }
}

// Each row gives a message and the facts that aren't part of it: album, locked, a player at hand,
// a valid card. The same audio message is a voice clip with a player and media without one, and a
// sealed message is locked or sealed depending on the locked fact.
TEST(BubbleContent, KindsAndTaps) {
  struct Case {
    const char* name;
    std::function<void(F&)> edit;
    ContentFacts facts;
    BubbleContent content;
    BubbleTap tap;
  };
  // A received burning message counts as opened once openedAt is set. With a player it then shows
  // its content; without openedAt it stays closed even if a player is there.
  const auto opened = [](F& f) {
    f.burnTtl = 10;
    f.openedAt = f.at;
  };
  const Case cases[] = {
      {"album", {}, {.album = true}, BubbleContent::album, BubbleTap::none},
      {"locked",
       [](F& f) {
         f.sealed = QByteArray("x");
         f.text.clear();
       },
       {.locked = true},
       BubbleContent::locked,
       BubbleTap::openPin},
      {"burning with a player", opened, {.playback = true}, BubbleContent::burnContent, BubbleTap::none},
      {"burning without a player", opened, {}, BubbleContent::burnClosed, BubbleTap::openBurn},
      {"burn not opened",
       [](F& f) { f.burnTtl = 10; },
       {.playback = true},
       BubbleContent::burnClosed,
       BubbleTap::openBurn},
      {"own burn shows its text",
       [](F& f) {
         // Being outgoing is what matters here: the sender sees the text, with neither the closed
         // cover nor a tap to open it.
         f.burnTtl = 10;
         f.out = true;
       },
       {},
       BubbleContent::text,
       BubbleTap::none},
      {"voice with a player",
       [](F& f) { f.media = media("audio"); },
       {.playback = true},
       BubbleContent::voice,
       BubbleTap::none},
      {"voice without a player is media",
       [](F& f) { f.media = media("audio"); },
       {},
       BubbleContent::media,
       BubbleTap::none},
      {"sticker",
       [](F& f) {
         f.media = media("image");
         f.media->sticker = true;
       },
       {},
       BubbleContent::sticker,
       BubbleTap::none},
      {"file", [](F& f) { f.media = media("file"); }, {}, BubbleContent::media, BubbleTap::none},
      {"card",
       [](F& f) {
         // Empty facts leave the card valid, so this row shows the card. The next row has the same
         // card with cardValid false and falls back to the message text, which has no tap.
         f.card = CardInfo{"sid", "ann", "", "", "Ann"};
       },
       {},
       BubbleContent::card,
       BubbleTap::showCard},
      {"invalid card shows its text",
       [](F& f) {
         f.card = CardInfo{"sid", "ann", "", "", "Ann"};
       },
       {.cardValid = false},
       BubbleContent::text,
       BubbleTap::none},
      {"location",
       [](F& f) {
         f.location = LocationInfo{1, 2, 3, "Home", "Street 1"};
       },
       {},
       BubbleContent::location,
       BubbleTap::openLocation},
      {"sealed without text",
       [](F& f) {
         f.sealed = QByteArray("x");
         f.text.clear();
       },
       {},
       BubbleContent::sealed,
       BubbleTap::none},
      {"link", [](F& f) { f.text = "https://example.com/a "; }, {}, BubbleContent::link, BubbleTap::none},
      {"text around a link",
       [](F& f) { f.text = "看 https://example.com"; },
       {},
       BubbleContent::text,
       BubbleTap::none},
  };
  // In the last two rows a trailing space after the address still makes a link bubble, while a
  // word before it makes the whole message ordinary text.
  for (const Case& c : cases) {
    const BubbleContent content = bubbleContent(message(c.edit), c.facts);
    EXPECT_EQ(content, c.content) << c.name;
    // The tap is worked out from the content kind alone, so a new kind needs its own answer in
    // bubbleTap and a row here.
    EXPECT_EQ(bubbleTap(content), c.tap) << c.name;
  }
}

// Pictures, videos and albums stand without a bubble as long as nothing has to be drawn with them.
// A caption, a quote, reactions or a burn time brings the frame back, and a caption of blanks
// counts as none.
TEST(BubbleContent, BareOrFramed) {
  struct Case {
    const char* name;
    std::function<void(F&)> edit;
    bool album, quote, reactions;
    bool bare;
  };
  const Case cases[] = {
      {"image without caption", [](F& f) { f.media = media("image"); }, false, false, false, true},
      {"image with blank caption", [](F& f) { f.media = media("image", "  "); }, false, false, false, true},
      {"image with caption", [](F& f) { f.media = media("image", "猫"); }, false, false, false, false},
      {"video", [](F& f) { f.media = media("video"); }, false, false, false, true},
      {"file", [](F& f) { f.media = media("file"); }, false, false, false, false},
      {"album", {}, true, false, false, true},
      {"reactions force the frame", [](F& f) { f.media = media("image"); }, false, false, true, false},
      {"a quote forces the frame", [](F& f) { f.media = media("image"); }, false, true, false, false},
      {"own burn-after-reading image",
       [](F& f) {
         // The sender's own burning picture is shown as a picture, yet it still needs the frame:
         // the burn time alone decides this row, as there is no caption, quote or reaction.
         f.media = media("image");
         f.out = true;
         f.burnTtl = 5;
       },
       false, false, false, false},
      {"text", {}, false, false, false, false},
  };
  for (const Case& c : cases) {
    const Message m = message(c.edit);
    // The content kind is computed, not written into the row, so the table also covers how the two
    // functions fit together.
    const BubbleContent content = bubbleContent(m, {.album = c.album});
    EXPECT_EQ(isBareMedia(m, content, c.quote, c.reactions), c.bare) << c.name;
  }
  // The message still carries an image, so a check of the media alone would call it bare. The
  // locked kind has to win.
  const Message locked = message([](F& f) {
    f.media = media("image");
    f.sealed = QByteArray("x");
  });
  EXPECT_FALSE(isBareMedia(locked, BubbleContent::locked, false, false));
}

// Two steps are checked: whether the media itself qualifies, then whether the message as a whole
// does. A video qualifies without a thumbnail, an image needs one, and stickers, files and audio
// don't qualify even with one.
TEST(BubbleContent, ThePhonesFramedRows) {
  // The thumbnail's bytes needn't be a real picture, because the decision looks at whether there
  // is one and doesn't decode it.
  const auto thumbed = [](const char* kind) {
    MediaInfo shown = media(kind);
    shown.thumb = QByteArray("t");
    return shown;
  };
  MediaInfo sticker = thumbed("image");
  sticker.sticker = true;
  struct Case {
    const char* name;
    std::optional<MediaInfo> media;
    bool framed;
  };
  const Case cases[] = {
      {"no media", std::nullopt, false},
      {"video without thumbnail", media("video"), true},
      {"image with thumbnail", thumbed("image"), true},
      {"image without thumbnail", media("image"), false},
      {"sticker with thumbnail", sticker, false},
      {"file with thumbnail", thumbed("file"), false},
      {"audio", thumbed("audio"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(framedMedia(c.media), c.framed) << c.name;

  // One message is tried three ways, changing one argument at a time, so a failure points to the
  // rule that broke.
  const Message plain = message([&](F& f) { f.media = thumbed("image"); });
  EXPECT_TRUE(isFramedRow(plain, BubbleContent::media, false));
  EXPECT_FALSE(isFramedRow(plain, BubbleContent::media, true)) << "a quote puts it in a bubble";
  EXPECT_FALSE(isFramedRow(plain, BubbleContent::locked, false)) << "locked";
  const Message burning = message([&](F& f) {
    f.media = thumbed("video");
    f.burnTtl = 10;
  });
  EXPECT_FALSE(isFramedRow(burning, BubbleContent::media, false)) << "a burn time";
}

// The bare pill needs the voice kind and nothing else to show. A shown sender, a running
// transcription, a finished transcript or a missing player each rule it out.
TEST(BubbleContent, VoicePill) {
  const Message voice = message([](F& f) { f.media = media("audio"); });
  EXPECT_TRUE(isVoicePill(voice, BubbleContent::voice, false, false, false, false));
  EXPECT_FALSE(isVoicePill(voice, BubbleContent::voice, true, false, false, false)) << "sender shown";
  EXPECT_FALSE(isVoicePill(voice, BubbleContent::voice, false, false, false, true)) << "transcribing";
  EXPECT_FALSE(isVoicePill(voice, BubbleContent::media, false, false, false, false)) << "no player";
  // Every flag stays false here, so the stored transcript by itself must turn the pill off.
  const Message transcribed = message([](F& f) {
    f.media = media("audio");
    f.stt = "你好";
  });
  EXPECT_FALSE(isVoicePill(transcribed, BubbleContent::voice, false, false, false, false));
}

// A local date-time of the tests' day as a model time.
models::Time localTime(int month, int day, int hour, int minute) {
  // The expected texts are wall-clock times, so the moment is built from a local date. Built as
  // UTC, the tests would pass or fail with the machine's time zone.
  return models::timeFromMilliseconds(
      QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch());
}

// Today shows the time alone, and earlier days add the date until 48 hours have passed. From noon
// on the 10th, 12:01 on the 8th is 47 hours 59 minutes ago and keeps its time, while 12:00 is
// exactly 48 hours and drops it. The message from 23:59 shows that the date follows the calendar
// day, not a 24-hour span.
TEST(TimeLine, MessageTimes) {
  const models::Time now = localTime(3, 10, 12, 0);
  EXPECT_EQ(formatMessageTime(localTime(3, 10, 0, 5), now), "00:05");
  EXPECT_EQ(formatMessageTime(localTime(3, 9, 23, 59), now), "3/9 23:59");
  EXPECT_EQ(formatMessageTime(localTime(3, 8, 12, 1), now), "3/8 12:01") << "just under 48 hours";
  EXPECT_EQ(formatMessageTime(localTime(3, 8, 12, 0), now), "3/8") << "48 hours";
  EXPECT_EQ(formatMessageTime(localTime(1, 2, 9, 0), now), "1/2");
}

// The expected line lists the burn mark and its text, the star, the edited mark and the time.
// Comparing the whole line also catches a mark that should be absent.
TEST(TimeLine, MarksInOrder) {
  const models::Time now = localTime(3, 10, 12, 0);
  const models::Time at = localTime(3, 10, 9, 30);
  struct Case {
    const char* name;
    std::function<void(F&)> edit;
    bool favorited, bare;
    TimeLine line;
  };
  using B = TimeLine::Burn;
  const Case cases[] = {
      {"plain", {}, false, false, {B::none, "", false, false, "09:30"}},
      {"own burn in seconds",
       [](F& f) {
         // Burn times read as minutes when they come out whole: 300 seconds is 5 minutes, but 90
         // would be one and a half and stays in seconds.
         f.out = true;
         f.burnTtl = 30;
       },
       false,
       false,
       {B::ttl, "30 秒", false, false, "09:30"}},
      {"own burn in minutes",
       [](F& f) {
         f.out = true;
         f.burnTtl = 300;
       },
       false,
       false,
       {B::ttl, "5 分钟", false, false, "09:30"}},
      {"own burn of 90 s",
       [](F& f) {
         f.out = true;
         f.burnTtl = 90;
       },
       false,
       false,
       {B::ttl, "90 秒", false, false, "09:30"}},
      {"received burning",
       [](F& f) {
         // A received and opened message gets a countdown with empty text, because the seconds
         // left change with the clock; the next test checks that number.
         f.burnTtl = 30;
         f.openedAt = f.at;
       },
       false,
       false,
       {B::countdown, "", false, false, "09:30"}},
      {"edited and favourite", [](F& f) { f.editTs = 5; }, true, false, {B::none, "", true, true, "09:30"}},
      {"bare keeps the star only",
       [](F& f) {
         // Everything that could add a mark is set at once, so the row shows that bare media drops
         // the burn and edited marks and keeps the star and the time.
         f.editTs = 5;
         f.out = true;
         f.burnTtl = 30;
       },
       true,
       true,
       {B::none, "", true, false, "09:30"}},
  };
  for (const Case& c : cases) {
    const Message m = message([&](F& f) {
      // Set before the row's edit, because an edit may copy f.at into openedAt and has to see this
      // time, not the factory's.
      f.at = at;
      // Rows without an edit hold an empty std::function, and calling one throws.
      if (c.edit) c.edit(f);
    });
    EXPECT_EQ(timeLine(m, c.favorited, c.bare, now), c.line) << c.name;
  }
}

// Seconds are rounded up: after 29.5 of 30 seconds half a second is left and shows as 1, so 0
// isn't shown while time remains. Ten seconds past the end still gives 0, not a negative number.
TEST(TimeLine, CountdownSecondsLeft) {
  const Message m = message([](F& f) {
    f.burnTtl = 30;
    f.openedAt = f.at;
  });
  EXPECT_EQ(burnSecondsLeft(m, m.at()), 30);
  EXPECT_EQ(burnSecondsLeft(m, m.at() + std::chrono::milliseconds(29'500)), 1);
  EXPECT_EQ(burnSecondsLeft(m, m.at() + std::chrono::seconds(40)), 0);
}

// The width is about 66% of the space, kept between 240 and 560. At 700 that gives 462; at 363 it
// is 239.58, which ends up at 240, and 849 gives 560.34, held to 560.
TEST(BubbleLook, WidthColoursAndBarPlace) {
  EXPECT_EQ(bubbleMaxWidth(300), 240);
  EXPECT_EQ(bubbleMaxWidth(363), 240);
  EXPECT_EQ(bubbleMaxWidth(700), 462);
  EXPECT_EQ(bubbleMaxWidth(849), 560);
  EXPECT_EQ(bubbleMaxWidth(2000), 560);

  EXPECT_EQ(desktopBubbleColors(true).outgoing, QColor(0xFF144D37));
  EXPECT_EQ(desktopBubbleColors(false).incoming, QColor(0xFFFFFFFF));

  // Written with full alpha because the comparison below uses rgba(), which includes it. A colour
  // added to the name palette has to be added here too.
  const QSet<QRgb> palette{0xFF1FA463, 0xFF3B82F6, 0xFFE5484D, 0xFFD97706,
                           0xFF8B5CF6, 0xFF0EA5E9, 0xFFDB2777, 0xFF059669};
  QSet<QRgb> seen;
  for (int i = 0; i < 64; ++i) {
    const QString sid = QStringLiteral("sid-%1").arg(i);
    // The same id has to give the same colour on every call, or a sender's name would change
    // colour between redraws.
    EXPECT_EQ(desktopNameColor(sid), desktopNameColor(sid));
    EXPECT_TRUE(palette.contains(desktopNameColor(sid).rgba()));
    seen.insert(desktopNameColor(sid).rgba());
  }
  // Asks for at least five of the eight colours over 64 ids, which catches a poor spread without
  // requiring a perfectly even one.
  EXPECT_GT(seen.size(), 4) << "senders spread over the colours";

  const QRectF box(100, 200, 300, 40);
  // The box runs from 100 to 400 across and ends at 240. The anchor lies 8 outside the left or
  // right edge and 6 above the bottom, and true selects the left side.
  EXPECT_EQ(hoverBarAnchor(box, true), QPointF(92, 234));
  EXPECT_EQ(hoverBarAnchor(box, false), QPointF(408, 234));
}

// Units step by 1024, so 1023 stays in bytes and 1536 becomes 1.5 KB. The picture sizes test both
// ends of the allowed shape, and the sticker table tests the fallback for unusable sizes.
TEST(MediaText, SizesAndBoxes) {
  EXPECT_EQ(formatSize(1023), "1023 B");
  EXPECT_EQ(formatSize(1536), "1.5 KB");
  EXPECT_EQ(formatSize(3 * 1'048'576), "3.0 MB");
  MediaInfo wide = media("image");
  wide.width = 4000;
  wide.height = 1000;
  // The true shape is 4 to 1; limited to 2 to 1, a width of 220 gives a height of 110.
  EXPECT_EQ(mediaDisplaySize(wide), QSizeF(220, 110)) << "aspect clamped to 2";
  MediaInfo tall = media("image");
  tall.width = 100;
  tall.height = 1000;
  // At 1 to 10 the picture is far too narrow, and the result of 168 by 280 has a shape of 0.6. At
  // that shape a full width of 220 would be about 367 high, so the height limit of 280 sets the
  // size.
  EXPECT_EQ(mediaDisplaySize(tall), QSizeF(168, 280));
  const QSizeF video = mediaDisplaySize(media("video"));
  EXPECT_DOUBLE_EQ(video.width(), 220);
  EXPECT_NEAR(video.height(), 220 * 9.0 / 16.0, 1e-9);

  // The longer side becomes 120 and the other follows: 400 by 200 gives 120 by 60. A zero or
  // negative side has no usable shape, so the sticker gets the full square.
  const struct {
    int width, height;
    QSizeF box;
  } stickers[] = {{0, 0, {120, 120}},
                  {-1, 300, {120, 120}},
                  {400, 200, {120, 60}},
                  {200, 400, {60, 120}},
                  {300, 300, {120, 120}}};
  for (const auto& s : stickers) {
    MediaInfo sticker = media("image");
    sticker.sticker = true;
    sticker.width = s.width;
    sticker.height = s.height;
    EXPECT_EQ(stickerDisplaySize(sticker), s.box) << s.width << "x" << s.height;
  }

  EXPECT_EQ(formatVideoTime(0), "--:--") << "unknown";
  EXPECT_EQ(formatVideoTime(65'000), "1:05");
  // 3,725 seconds are one hour, two minutes and five seconds. Once there are hours the minutes get
  // two digits, while 65 seconds keeps a single one as 1:05.
  EXPECT_EQ(formatVideoTime(3'725'000), "1:02:05");
}

// Fills two fields of each action with the same id, since the hover bar tests care just about
// which actions are present.
MessageOptions optionsWith(QStringList ids, QStringList reactions) {
  MessageOptions options;
  for (const QString& id : ids) options.actions.append({id, {}, id, false});
  options.reactions = std::move(reactions);
  return options;
}

// When there are options, they decide: the first row has forward on although canForward is false.
// Without options canForward alone decides, and there are no reactions and no reply.
TEST(HoverBar, ButtonsFromTheOptions) {
  const QStringList quick = quickReactions();
  struct Case {
    const char* name;
    std::optional<MessageOptions> options;
    bool canForward;
    HoverBar bar;
  };
  const Case cases[] = {
      {"all",
       optionsWith({"reply", "copy", "forward", "delete"}, quick),
       false,
       {{"👍", "OK", "GOT IT", "🤝", "😭", "😊"}, true, true}},
      {"no reactions", optionsWith({"reply", "delete"}, {}), false, {{}, true, false}},
      {"burn-after-reading: no reply",
       optionsWith({"delete"}, quick),
       false,
       {{"👍", "OK", "GOT IT", "🤝", "😭", "😊"}, false, false}},
      {"without thumbs-up", optionsWith({"delete"}, {"OK", "😊"}), false, {{"OK", "😊"}, false, false}},
      {"broadcast with forward", std::nullopt, true, {{}, false, true}},
      {"backup view", std::nullopt, false, {{}, false, false}},
  };
  // The comparison covers the order of the reactions as well as the two buttons.
  for (const Case& c : cases) EXPECT_EQ(hoverBar(c.options, c.canForward), c.bar) << c.name;
}

// A quoted image or video gives a thumbnail kind with empty text, and other messages give text
// with no thumbnail. A missing original, a recall, a burn time or a blocked sender each replaces
// the picture with words, so hidden content doesn't show through a reply.
TEST(ReplyQuote, LabelThumbnailOrText) {
  const Message image = message([](F& f) { f.media = media("image"); });
  struct Case {
    const char* name;
    ReplyQuote quote;
    QuoteView view;
  };
  const Case cases[] = {
      {"gone", {"Ann", std::nullopt, std::nullopt, false}, {"回复 Ann：", "原消息已删除", ""}},
      {"text", {"我", message(), std::nullopt, true}, {"回复 我：", "你好 hello", ""}},
      {"image", {"Ann", image, std::nullopt, true}, {"回复 Ann：", "", "image"}},
      {"video",
       {"Ann", message([](F& f) { f.media = media("video"); }), std::nullopt, true},
       {"回复 Ann：", "", "video"}},
      {"file",
       {"Ann", message([](F& f) {
          // With its text cleared the file has nothing of its own to quote, so the kind in
          // brackets stands in for it.
          f.media = media("file");
          f.text.clear();
        }),
        std::nullopt, true},
       {"回复 Ann：", "[文件]", ""}},
      {"recalled image",
       {"Ann", image.toRecalled(), std::nullopt, true},
       {"回复 Ann：", "对方撤回了一条消息", ""}},
      {"burn-after-reading image",
       {"Ann", message([](F& f) {
          // The burn time has to win over the image; otherwise the quote would keep showing the
          // picture after the message is gone.
          f.media = media("image");
          f.burnTtl = 5;
        }),
        std::nullopt, true},
       {"回复 Ann：", "[阅后即焚]", ""}},
      {"blocked sender",
       {"Ann", image, QStringLiteral("已屏蔽的消息"), true},
       {"回复 Ann：", "已屏蔽的消息", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(quoteView(c.quote), c.view) << c.name;

  // The language is shared by the whole process, so simplified Chinese is set again at the end for
  // the tables that expect it. EXPECT checks don't leave the function when they fail, so that last
  // line is still reached.
  setCurrentLang(Lang::en);
  // The colon belongs to the language: a plain one followed by a space in English, a full-width
  // one in Chinese. The label is checked even for a deleted original.
  EXPECT_TRUE(quoteView({"Ann", message(), std::nullopt, false}).label.endsWith(": "));
  setCurrentLang(Lang::hant);
  EXPECT_TRUE(quoteView({"Ann", message(), std::nullopt, false}).label.endsWith(u"："));
  setCurrentLang(Lang::hans);
}

// The same status can read differently by direction: a declined call is "对方未接通" to the caller and
// "已拒绝" to the one who declined. A missed status counts as missed for an incoming call but not for
// an outgoing one, though both show the same text.
TEST(CallNote, TitleAndDetail) {
  using S = models::CallNoteStatus;
  struct Case {
    // Rows fill the note in the order outgoing, video, status and length in milliseconds. The
    // length matters for calls that were talked; the other rows leave it at 0 and show a status
    // text.
    models::CallNote call;
    const char* title;
    const char* detail;
    bool missed;
  };
  const Case cases[] = {
      {{true, false, S::talked, 3'725'000}, "语音通话", "1:02:05", false},
      {{false, true, S::talked, 65'000}, "视频通话", "1:05", false},
      {{true, false, S::talked, 5'000}, "语音通话", "0:05", false},
      {{true, false, S::noAnswer, 0}, "语音通话", "对方未接通", false},
      {{true, false, S::canceled, 0}, "语音通话", "已取消", false},
      {{false, false, S::peerCanceled, 0}, "语音通话", "对方已取消", false},
      {{false, false, S::missed, 0}, "语音通话", "未接来电", true},
      {{true, false, S::missed, 0}, "语音通话", "未接来电", false},
      {{true, false, S::declined, 0}, "语音通话", "对方未接通", false},
      {{false, false, S::declined, 0}, "语音通话", "已拒绝", false},
      {{true, false, S::busy, 0}, "语音通话", "对方忙", false},
      {{false, true, S::failed, 0}, "视频通话", "通话失败", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callNoteTitle(c.call), QString::fromUtf8(c.title));
    EXPECT_EQ(callNoteDetail(c.call), QString::fromUtf8(c.detail)) << c.detail;
    EXPECT_EQ(isMissedCall(c.call), c.missed) << c.detail;
  }
}

}  // namespace
}  // namespace velaro::app::testing
