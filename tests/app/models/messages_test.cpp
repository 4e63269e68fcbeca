/*
 * Checks the rules of Message, the value that holds one chat message: which actions its kind
 * allows, how long recall stays open, when a burning message ends and which of two edits is newer.
 * A Message is built from an aggregate of Fields, and its copy methods return new values instead
 * of changing the one they are called on. The last test therefore fills every field once and looks
 * at what each copy carries over, replaces or drops. The current time is passed in as an argument,
 * so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include "models/message.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The recall and burn tests add offsets to this fixed instant, so their limits can be hit to the
// second.
const Time sentAt = timeFromSeconds(1'700'000'000);

// The duration defaults to 0, which matters for audio: without a duration, only the name can mark
// it as voice.
MediaInfo media(QString kind, QString name = "file.bin", std::int64_t durationMs = 0) {
  return MediaInfo{.kind = std::move(kind), .name = std::move(name), .duration_ms = durationMs};
}

// Outgoing by default, because a received message can be neither edited nor recalled; pass false
// to get one.
Message text(QString body = "hello", bool out = true) {
  return Message({.id = "m1", .out = out, .at = sentAt, .text = std::move(body)});
}

// Every field set, so that the copies show what they keep.
Message::Fields full() {
  // Designated initializers must follow the declaration order of Fields, so a new field belongs at
  // its declared place here. Give it a value other than its default, otherwise a copy that drops
  // it looks the same as one that keeps it.
  return {.id = "m1",
          .out = true,
          .at = sentAt,
          .text = "text",
          .media = media("audio", "voice_1.m4a", 3'500),
          .system = true,
          .recalled = true,
          .burnTtl = 10,
          .openedAt = sentAt + seconds(5),
          .burned = BurnEnd::viewed,
          .receiptPending = true,
          .sealed = QByteArray("sealed"),
          .pinHint = "hint",
          .pinFails = 2,
          .editTs = 7,
          .editOp = "op",
          .from = "sender",
          .mentions = {"a"},
          .notice = "notice",
          .reply = "r0",
          .location = LocationInfo{.lat = 1},
          .link = true,
          .card = CardInfo{.sid = "c"},
          .linkAuth = LinkAuthInfo{.exp = 9},
          .call = CallNote{.ms = 1},
          .stt = "stt",
          .tr = "tr"};
}

// System, recalled, burning, burned and sealed messages allow nothing at all. Image, location and
// card lose only editing, and voice loses forwarding as well.
TEST(MessageRules, PermissionsFollowTheMessageKind) {
  struct Case {
    const char* name;
    Message::Fields fields;
    bool canPin, canFavorite, canForward, canEdit;
  };
  // Fields that a row leaves out keep their defaults, so a row names only what makes its kind. The
  // received row differs from the first just by not setting out. The empty row shows that pinning
  // does not depend on content, while favoriting and forwarding are refused without it.
  const Case cases[] = {
      {"own text", {.out = true, .text = "hi"}, true, true, true, true},
      {"received text", {.text = "hi"}, true, true, true, false},
      {"image", {.out = true, .media = media("image")}, true, true, true, false},
      {"voice", {.out = true, .media = media("audio", "voice_1.m4a")}, true, true, false, false},
      {"system", {.out = true, .text = "x", .system = true}, false, false, false, false},
      {"recalled", {.out = true, .recalled = true}, false, false, false, false},
      {"burn after reading", {.out = true, .text = "x", .burnTtl = 5}, false, false, false, false},
      {"burned without a burn time", {.out = true, .text = "x", .burned = BurnEnd::expired}, false, false, false,
       false},
      {"PIN-sealed", {.out = true, .text = "x", .sealed = QByteArray("s")}, false, false, false, false},
      {"empty", {.out = true}, true, false, false, false},
      {"location", {.out = true, .text = "x", .location = LocationInfo{}}, true, true, true, false},
      {"card", {.out = true, .text = "x", .card = CardInfo{}}, true, true, true, false},
  };
  // All rows share the same four checks, so the row's name has to go into the failure text to tell
  // which one broke.
  for (const Case& c : cases) {
    const Message message(c.fields);
    EXPECT_EQ(message.canPin(), c.canPin) << c.name;
    EXPECT_EQ(message.canFavorite(), c.canFavorite) << c.name;
    EXPECT_EQ(message.canForward(), c.canForward) << c.name;
    EXPECT_EQ(message.canEdit(), c.canEdit) << c.name;
  }
}

// For audio one sign is enough: a voice name with duration 0, or a duration of 1 ms under another
// name. A video is refused even when it has both.
TEST(MessageRules, VoiceMediaIsAudioNamedAsVoiceOrWithADuration) {
  EXPECT_TRUE(isVoiceMedia(media("audio", "voice_1.m4a", 0)));
  EXPECT_TRUE(isVoiceMedia(media("audio", "song.mp3", 1)));
  EXPECT_FALSE(isVoiceMedia(media("audio", "song.mp3", 0)));
  EXPECT_FALSE(isVoiceMedia(media("video", "voice_1.mp4", 5)));
}

TEST(MessageRules, RecallIsOpenForADay) {
  struct Case {
    const char* name;
    // Whole messages rather than Fields, because some rows need the result of a copy method.
    Message message;
    Time now;
    bool canRecall;
  };
  // The age must stay below 86,400 s, so 86,399 s passes and exactly 86,400 s fails. A message
  // sent 30 s after now has a negative age and still counts as recent. The last four rows use an
  // age of zero, so only the state of the message can be what refuses them.
  const Case cases[] = {
      {"86,399 s old", text(), sentAt + seconds(86'399), true},
      {"exactly a day old", text(), sentAt + seconds(86'400), false},
      {"from the future", text(), sentAt - seconds(30), true},
      {"received", text("x", false), sentAt, false},
      {"already recalled", text().toRecalled(), sentAt, false},
      {"burned", text().toBurned(BurnEnd::viewed), sentAt, false},
      {"system", Message({.out = true, .at = sentAt, .system = true}), sentAt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message.canRecall(c.now), c.canRecall) << c.name;
}

TEST(MessageRules, BurnTimeAddsTheLengthOfAudio) {
  // Opening is set a minute after sending, so an end counted from the wrong one of the two would
  // show.
  const Time opened = sentAt + seconds(60);
  const Message voice({.media = media("audio", "voice_1.m4a", 3'500), .burnTtl = 10, .openedAt = opened});
  const Message image({.media = media("image"), .burnTtl = 10, .openedAt = opened});
  // The audio length is added to the burn time: 10 s and 3,500 ms give 13,500 ms after opening.
  // The image has no length to add and ends after 10 s.
  EXPECT_EQ(voice.burnAt(), opened + milliseconds(13'500));
  EXPECT_EQ(image.burnAt(), opened + seconds(10));
  // The countdown starts with opening, so an unopened message has no end yet.
  EXPECT_EQ(Message({.burnTtl = 10}).burnAt(), std::nullopt);
}

TEST(MessageRules, TranslationAndTranscription) {
  const MediaInfo voiceMedia = media("audio", "voice_1.m4a");
  const Message voice({.media = voiceMedia, .burnTtl = 5});
  EXPECT_TRUE(voice.canTranscribe());  // burn-after-reading voice is not excluded
  // Blank text does not count as something to translate, neither in a transcript nor in a message
  // body further down.
  EXPECT_FALSE(voice.withTranscript("   ").canTranslate());
  const Message transcribed = voice.withTranscript("said");
  EXPECT_TRUE(transcribed.canTranslate());
  EXPECT_EQ(transcribed.translatableText(), "said");

  EXPECT_TRUE(text().canTranslate());
  EXPECT_EQ(text().translatableText(), "hello");
  EXPECT_FALSE(text("  ").canTranslate());
  // The text is set in these four, so it is the location, card, call note or link flag alone that
  // rules translation out.
  EXPECT_FALSE(Message({.text = "x", .location = LocationInfo{}}).canTranslate());
  EXPECT_FALSE(Message({.text = "x", .card = CardInfo{}}).canTranslate());
  EXPECT_FALSE(Message({.text = "x", .call = CallNote{}}).canTranslate());
  EXPECT_FALSE(Message({.text = "https://a.example", .link = true}).canTranslate());
  EXPECT_FALSE(Message({.media = media("image")}).canTranscribe());
}

// A higher ts wins, and on equal ts the greater op decides: after 100 with "b", both 101 with "a"
// and 100 with "c" are newer, while 99 with "z" is not.
TEST(MessageRules, EditsApplyInMarkOrder) {
  const Message edited = text().toEdited({.text = "new", .ts = 100, .op = "b"});
  EXPECT_TRUE(edited.newerEdit({.ts = 101, .op = "a"}));
  EXPECT_TRUE(edited.newerEdit({.ts = 100, .op = "c"}));
  EXPECT_FALSE(edited.newerEdit({.ts = 100, .op = "b"}));  // the same edit again
  EXPECT_FALSE(edited.newerEdit({.ts = 99, .op = "z"}));
  // An unedited message takes even an edit with ts 0, so a zero ts must not be read as the absence
  // of an edit.
  EXPECT_TRUE(text().newerEdit({.ts = 0, .op = "a"}));
}

// The copies do not keep the same set: the sender survives an edit and a recall, but not burning
// or opening. A new field needs a decision in each copy method and a check here.
TEST(MessageRules, EachCopyKeepsWhatItNames) {
  const Message original(full());

  const Message edited = original.toEdited({.text = "new", .ts = 50, .op = "e"});
  EXPECT_EQ(edited.text(), "new");
  EXPECT_EQ(edited.editTs(), 50);
  EXPECT_EQ(edited.editOp(), "e");
  EXPECT_EQ(edited.reply(), "r0");
  EXPECT_EQ(edited.from(), "sender");
  EXPECT_EQ(edited.notice(), "notice");
  // Joined with ||, so one field left set is enough to fail; the failure does not tell which.
  EXPECT_FALSE(edited.media() || edited.system() || edited.recalled() || edited.sealed() || edited.call());
  EXPECT_EQ(edited.burnTtl(), 0);
  EXPECT_TRUE(edited.mentions().isEmpty());

  const Message recalled = original.toRecalled();
  EXPECT_TRUE(recalled.recalled());
  EXPECT_TRUE(recalled.text().isEmpty());
  EXPECT_TRUE(recalled.reply().isEmpty());
  EXPECT_EQ(recalled.from(), "sender");
  EXPECT_EQ(recalled.editTs(), 0);
  EXPECT_TRUE(recalled.editOp().isEmpty());

  // The source was already burned as viewed; the end passed in replaces that. The burn time stays
  // although the opening time goes.
  const Message burned = original.toBurned(BurnEnd::expired, /*receiptPending=*/true);
  EXPECT_EQ(burned.burned(), BurnEnd::expired);
  EXPECT_TRUE(burned.receiptPending());
  EXPECT_EQ(burned.burnTtl(), 10);
  EXPECT_EQ(burned.notice(), "notice");
  EXPECT_TRUE(burned.text().isEmpty() && burned.from().isEmpty());
  EXPECT_FALSE(burned.openedAt() || burned.media() || burned.sealed());

  // The time passed in replaces the one from full(), which was 5 s after sending. Content and seal
  // stay, while the earlier burn end and the pending receipt are cleared.
  const Message opened = Message(full()).toOpened(sentAt + seconds(9));
  EXPECT_EQ(opened.openedAt(), sentAt + seconds(9));
  EXPECT_EQ(opened.text(), "text");
  EXPECT_TRUE(opened.media() && opened.sealed() && opened.location() && opened.card() && opened.linkAuth());
  EXPECT_TRUE(opened.from().isEmpty() && opened.mentions().isEmpty() && opened.editOp().isEmpty());
  EXPECT_FALSE(opened.burned() || opened.call() || opened.receiptPending());

  // A PIN-sealed message keeps its seal and hint, so it can still be unlocked.
  const Message failed = original.withPinFails(3);
  EXPECT_EQ(failed.pinFails(), 3);
  EXPECT_EQ(failed.sealed(), QByteArray("sealed"));
  EXPECT_EQ(failed.pinHint(), "hint");
  EXPECT_EQ(failed.openedAt(), original.openedAt());
  // Plain text and transcript are not carried along beside the sealed bytes.
  EXPECT_TRUE(failed.text().isEmpty() && failed.stt().isEmpty());
  EXPECT_FALSE(failed.link());

  // Renewing keeps the text and the link flag, but it is not a full copy: media, seal, hint,
  // mentions and call note are dropped.
  const Message renewed = original.withLinkAuth(LinkAuthInfo{.exp = 99});
  EXPECT_EQ(renewed.linkAuth()->exp, 99);
  EXPECT_EQ(renewed.text(), "text");
  EXPECT_TRUE(renewed.link());
  EXPECT_TRUE(renewed.pinHint().isEmpty() && renewed.mentions().isEmpty());
  EXPECT_FALSE(renewed.media() || renewed.sealed() || renewed.call());

  const Message translated = original.withTranslation("译文");
  EXPECT_EQ(translated.tr(), "译文");
  EXPECT_EQ(translated.stt(), "stt");
  EXPECT_EQ(translated.media(), original.media());
  EXPECT_EQ(original.tr(), "tr");  // the original is unchanged
}

}  // namespace
}  // namespace velaro::app::models
