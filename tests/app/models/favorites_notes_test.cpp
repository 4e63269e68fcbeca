/*
 * Covers the rules and JSON forms of favourites, notes and stickers. Links are found in text with
 * a normaliser passed in, which also helps decide whether a message counts as a link or as plain
 * text. The golden cases build a value, compare its dump with a fixed text, and hand that text to
 * a reread check with both converters. Further inputs show which keys may be missing, which make
 * the read throw JsonError, and which note blocks are skipped.
 */
#include <gtest/gtest.h>

#include "json_support.h"
#include "models/favorites.h"
#include "models/note_doc.h"
#include "models/sticker.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using testing::compact;
using testing::parsed;

// Stands in for the link composer's normaliser: refuses hosts without a dot.
std::optional<QString> normalizer(const QString& link) {
  // Splitting a link at its slashes gives the scheme, an empty part and then the host, so index 2
  // picks a.example, while nodot has no dot and is refused.
  const QString host = link.section(u'/', 2, 2);
  if (!host.contains(u'.')) return std::nullopt;
  return link;
}

TEST(FavoriteRules, LinksInTextAndTheKindOfAMessage) {
  // Closing brackets and punctuation, ASCII or full-width, are not part of a link, the scheme
  // matches in capitals and stays as written, and the nodot link drops out because the normaliser
  // returns nothing.
  EXPECT_EQ(favLinksIn("看 (https://a.example/x). 和 HTTP://b.example/y，还有 https://nodot 与 https://c.example/z]!",
                       normalizer),
            (QList<QString>{"https://a.example/x", "HTTP://b.example/y", "https://c.example/z"}));
  EXPECT_EQ(favLinksIn(R"(<a href="https://a.example/q">)", normalizer), QList<QString>{"https://a.example/q"});

  const Time noTime{};
  // One accepted link among other words is enough for the link kind; without one the message is
  // text.
  EXPECT_EQ(favKindOfMessage(Message({.text = "见 https://a.example/x)."}), normalizer), FavKind::link);
  EXPECT_EQ(favKindOfMessage(Message({.text = "没有链接"}), normalizer), FavKind::text);
  EXPECT_EQ(favKindOfMessage(Message({.at = noTime, .location = LocationInfo{}}), normalizer), FavKind::location);
  EXPECT_EQ(favKindOfMessage(Message({.media = MediaInfo{.kind = "video"}}), normalizer), FavKind::video);
  EXPECT_EQ(favKindOfMessage(Message({.media = MediaInfo{.kind = "audio"}}), normalizer), FavKind::audio);
  EXPECT_EQ(favKindOfMessage(Message({.media = MediaInfo{.kind = "pdf"}}), normalizer), FavKind::file);

  // The voice check depends on the attachment as well as the kind: with the list emptied, kind is
  // still audio but the answer is false.
  FavItem voice{.kind = FavKind::audio, .media = {{.info = MediaInfo{.kind = "audio", .name = "voice_1.m4a"}}}};
  EXPECT_TRUE(voice.isVoice());
  voice.media.clear();
  EXPECT_FALSE(voice.isVoice());
}

TEST(FavoriteJson, AFavoriteWithItsSourceAndNote) {
  FavItem item{.id = "f1",
               .kind = FavKind::note,
               .isPublic = true,
               .createdAt = timeFromMilliseconds(1),
               .updatedAt = timeFromMilliseconds(2),
               .source = FavSource{.chatKind = FavChatKind::group,
                                   .chatId = "g:Z2lk",
                                   .msgIds = {"m1", "m2"},
                                   .chatName = "群",
                                   .sentAt = timeFromMilliseconds(3)},
               .text = "摘录",
               .media = {{.info = MediaInfo{.kind = "image"}, .file = "f1.jpg"}},
               .loc = LocationInfo{.lat = 1.5, .lng = 2},
               .note = NoteDoc{.blocks = {NoteBlock::textBlock(NoteBlockType::p, "段落")}}};
  // Empty strings and zeros are written out, such as senderName and expires, and lng is a real,
  // 2.0, though set from the integer 2. The sticker flag, unset here, has no key.
  const char* golden = R"({"id":"f1","kind":"note","createdAt":1,"updatedAt":2,
      "source":{"chatKind":"group","chatId":"g:Z2lk","msgIds":["m1","m2"],"senderName":"","chatName":"群","sentAt":3},
      "text":"摘录",
      "media":[{"info":{"kind":"image","url":"","fileKey":"","ctSha256":"","ctSize":0,"name":"","mime":"","size":0,
                        "width":0,"height":0,"durationMs":0,"thumb":"","expires":0,"caption":""},"file":"f1.jpg"}],
      "loc":{"lat":1.5,"lng":2.0},"note":{"v":1,"blocks":[{"t":"p","text":"段落"}]},"public":true})";
  EXPECT_EQ(favItemToJson(item).dump(), compact(golden));
  testing::expectRereads(golden, favItemFromJson, favItemToJson);

  // In order: an unknown kind, no updatedAt, an unknown chatKind, no msgIds, and a sentAt one
  // millisecond past the accepted range.
  const char* refused[] = {
      R"({"id":"f","kind":"poem","createdAt":1,"updatedAt":2})",
      R"({"id":"f","kind":"text","createdAt":1})",
      R"({"id":"f","kind":"text","createdAt":1,"updatedAt":2,"source":{"chatKind":"room","chatId":"c","msgIds":[],
          "sentAt":1}})",
      R"({"id":"f","kind":"text","createdAt":1,"updatedAt":2,"source":{"chatKind":"single","chatId":"c","sentAt":1}})",
      R"({"id":"f","kind":"text","createdAt":1,"updatedAt":2,"source":{"chatKind":"single","chatId":"c","msgIds":[],
          "sentAt":8640000000000001}})",
  };
  for (const char* json : refused) EXPECT_THROW(favItemFromJson(parsed(json)), JsonError) << json;
  // msgIds may be empty but must be present, whereas senderName, text and public fall back to
  // their defaults.
  const FavItem bare = favItemFromJson(parsed(R"({"id":"f","kind":"text","createdAt":1,"updatedAt":2,
      "source":{"chatKind":"single","chatId":"c","msgIds":[],"sentAt":1}})"));
  EXPECT_TRUE(bare.source->senderName.isEmpty() && bare.text.isEmpty() && !bare.isPublic);
}

TEST(NoteRules, PlainTextSummaryAndEmptiness) {
  // Zero-width spaces count as blank, so T, trimmed, is the first line with text. The summary
  // leaves that first line out, which makes it empty here and B and C for the note below.
  const NoteDoc mixed{.blocks = {NoteBlock::image("a.jpg", 4, 3, "thumb"),
                                 NoteBlock::textBlock(NoteBlockType::p, QString(2, QChar(0x200B))),
                                 NoteBlock::textBlock(NoteBlockType::p, " T ")}};
  EXPECT_EQ(mixed.plainText(), "T");
  EXPECT_TRUE(mixed.summary().isEmpty());
  EXPECT_FALSE(mixed.isEmpty());
  EXPECT_EQ(mixed.firstImage()->file, "a.jpg");

  const NoteDoc three{.blocks = {NoteBlock::textBlock(NoteBlockType::p, "A"), NoteBlock::textBlock(NoteBlockType::ul, "B"),
                                 NoteBlock::textBlock(NoteBlockType::todo, "C")}};
  EXPECT_EQ(three.summary(), "B\nC");
  EXPECT_EQ(three.firstImage(), nullptr);
  EXPECT_TRUE((NoteDoc{.blocks = {NoteBlock::textBlock(NoteBlockType::p, QString(QChar(0x200B)))}}).isEmpty());
  EXPECT_FALSE((NoteDoc{.blocks = {NoteBlock::audio(1'000, "v.m4a")}}).isEmpty());

  const NoteDoc attachments{.blocks = {NoteBlock::audio(1, "v.m4a"), NoteBlock::image("a.jpg", 1, 1, {}),
                                       NoteBlock::audio(2, "v.m4a")}};
  EXPECT_EQ(attachments.files(), (OrderedSet<QString>{"v.m4a", "a.jpg"}));
}

TEST(NoteJson, BlocksByType) {
  const NoteDoc note{.blocks = {NoteBlock::image("a.jpg", 640, 480, "thumb"), NoteBlock::audio(3'500, "v.m4a"),
                                NoteBlock::textBlock(NoteBlockType::p, "粗体", {{0, 2}}),
                                NoteBlock::textBlock(NoteBlockType::todo, "买菜", {}, true),
                                NoteBlock::textBlock(NoteBlockType::todo, "洗碗")}};
  const char* golden = R"({"v":1,"blocks":[{"t":"img","file":"a.jpg","w":640,"h":480,"thumb":"dGh1bWI"},
      {"t":"audio","file":"v.m4a","durationMs":3500},{"t":"p","text":"粗体","bold":[[0,2]]},
      {"t":"todo","text":"买菜","done":true},{"t":"todo","text":"洗碗","done":false}]})";
  EXPECT_EQ(noteDocToJson(note).dump(), compact(golden));
  testing::expectRereads(golden, noteDocFromJson, noteDocToJson);

  // The quote block and the one without a type are skipped without an error, so two of four
  // remain. A missing v reads as 1, a missing done as false and a missing w as 0.
  const NoteDoc read = noteDocFromJson(parsed(R"({"blocks":[{"t":"quote","text":"x"},{"text":"y"},{"t":"todo","text":"z"},
      {"t":"img","file":"b.png"}]})"));
  EXPECT_EQ(read.v, 1);
  ASSERT_EQ(read.blocks.size(), 2);
  EXPECT_FALSE(read.blocks[0].done);
  EXPECT_EQ(read.blocks[1].w, 0);
  EXPECT_TRUE(read.blocks[1].thumb.isEmpty());
  // A block of a known type is not skipped when its content is bad: an img without a file fails
  // the whole note.
  EXPECT_THROW(noteDocFromJson(parsed(R"({"blocks":[{"t":"img"}]})")), JsonError);
  EXPECT_THROW(noteDocFromJson(parsed(R"({"blocks":[{"t":"p","bold":[[1]]}]})")), JsonError);
  EXPECT_THROW(noteDocFromJson(parsed(R"({"blocks":[{"t":"p","bold":[[1,"2"]]}]})")), JsonError);
  // blocks itself may be missing, and a version other than 1 is kept as read.
  EXPECT_EQ(noteDocFromJson(parsed(R"({"v":2})")).v, 2);
}

TEST(Stickers, AnimationAndTheStickerFlag) {
  EXPECT_FALSE(StickerItem{.mime = "image/png"}.animated());
  EXPECT_TRUE(StickerItem{.mime = "image/webp"}.animated());
  EXPECT_TRUE(StickerItem{.mime = "image/gif"}.animated());

  const MediaInfo sticker = asSticker(MediaInfo{.kind = "image", .name = "s.webp", .width = 5});
  EXPECT_TRUE(sticker.sticker);
  EXPECT_EQ(sticker.width, 5);
  EXPECT_TRUE(isStickerMedia(sticker));
  // The flag alone is not enough: a video marked as a sticker is not sticker media, and neither is
  // an image without the flag.
  EXPECT_FALSE(isStickerMedia(asSticker(MediaInfo{.kind = "video"})));
  EXPECT_FALSE(isStickerMedia(MediaInfo{.kind = "image"}));
  EXPECT_FALSE(isStickerMedia(std::nullopt));

  const char* golden = R"({"id":"s1","mime":"image/webp","hash":"abc"})";
  EXPECT_EQ(stickerToJson({.id = "s1", .mime = "image/webp", .hash = "abc"}).dump(), golden);
  testing::expectRereads(golden, stickerFromJson, stickerToJson);
}

}  // namespace
}  // namespace velaro::app::models
