/*
 * Fills an account's favorites in memory, so tests can run the real models on known data.
 * Favorites go straight into account_ through add, which derives the id and the dates from the
 * list's current length; index, id and age therefore agree until something is removed. The helpers
 * for media, pictures and sources supply the parts, and addEveryKind puts them together in a fixed
 * order that tests rely on by index and by id. The home is made on first use and then shared, so a
 * pane opened by a model can be read back by the test.
 */
#pragma once

#include <QBuffer>
#include <QImage>

#include "app/support/no_browser.h"
#include "chat_fixture.h"
#include "places/location_links.h"
#include "screens/composer/composer_devices.h"
#include "screens/home/home_model.h"
#include "scripted_ui_host.h"

// A sub-account holding one favorite of every kind, for the tests of the
// favorites column, a favorite's page and the note editor.
namespace velaro::app::testing {

// Gives no picture, counting how often it was opened.
class NoPictures final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind, bool) override {
    ++picks;
    co_return {};
  }
  int picks = 0;
};

class FavoritesTest : public ChatTest {
 protected:
  // A plain coloured picture as JPEG bytes, enough for a thumbnail that really decodes.
  static QByteArray picture(QColor color, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
  }
  // The url and the file name both derive from the name, so "voice_1.m4a" becomes
  // "blob-voice_1.m4a", which tests compare. Width and height stay 0 unless given.
  static models::FavMedia media(const QString& kind, const QString& name, QByteArray thumb = {},
                                std::int64_t width = 0, std::int64_t height = 0) {
    MediaInfo info;
    info.kind = kind;
    info.url = QStringLiteral("blob-") + name;
    info.name = name;
    info.size = 2'400'000;
    info.width = width;
    info.height = height;
    // Only video and audio have a length, 65 seconds, shown as 1:05.
    info.duration_ms = kind == u"video" || kind == u"audio" ? 65'000 : 0;
    info.thumb = std::move(thumb);
    return {.info = info, .file = QStringLiteral("copy-") + name};
  }
  // The chat's name is empty unless given; the message id is made from the sender, as in
  // "Amy-msg".
  models::FavSource from(const QString& sender, const QString& chat = {}) const {
    return {.chatKind = models::FavChatKind::single, .chatId = peer_->sid, .msgIds = {sender + "-msg"},
            .senderName = sender, .chatName = chat, .sentAt = models::timeFromMilliseconds(clock_.nowMs())};
  }
  // Each older than the one before, a day apart.
  models::FavItem& add(models::FavItem item) {
    // Overwrites any id or dates passed in. With two favorites present the next is fav-2, dated
    // two days back. Add before deleting: after a removal the length gives an id already used.
    item.id = QStringLiteral("fav-%1").arg(account_->favorites.size());
    const std::int64_t at = clock_.nowMs() - 86'400'000LL * account_->favorites.size();
    item.createdAt = item.updatedAt = models::timeFromMilliseconds(at);
    account_->favorites.append(std::move(item));
    // The reference points into the list, so use it before the next add, which may move the
    // elements.
    return account_->favorites.last();
  }
  static models::NoteDoc noteOfEveryBlock() {
    using models::NoteBlock;
    using models::NoteBlockType;
    // Tests address these blocks by index, from the title at 0 to the empty paragraph at 9, so a
    // new block belongs at the end. Positions here count no marker: the title's first two
    // characters are bold.
    return {.blocks = {NoteBlock::textBlock(NoteBlockType::p, "周末计划", {{0, 2}}),
                       NoteBlock::textBlock(NoteBlockType::p, "先去爬山，再去吃火锅"),
                       NoteBlock::textBlock(NoteBlockType::ol, "带水"),
                       NoteBlock::textBlock(NoteBlockType::ol, "带相机"),
                       NoteBlock::textBlock(NoteBlockType::ul, "叫上小雨"),
                       NoteBlock::textBlock(NoteBlockType::todo, "订票", {}, true),
                       NoteBlock::textBlock(NoteBlockType::todo, "查天气"),
                       NoteBlock::image("img-1", 64, 48, picture(QColor(70, 140, 200))),
                       NoteBlock::audio(12'000, "voice-1"),
                       NoteBlock::textBlock(NoteBlockType::p, {})}};
  }
  // One favorite of every kind, the newest first.
  void addEveryKind() {
    using models::FavKind;
    // The order fixes the ids and rows from 0, the note, to 8, the place; tests use these numbers
    // directly.
    add({.kind = FavKind::note, .note = noteOfEveryBlock()});
    add({.kind = FavKind::text, .source = from("周晓雨"), .text = "明天早上八点在地铁站见\n别迟到"});
    add({.kind = FavKind::link, .source = from("Amy", "读书会"), .text = "https://www.example.org/books/42"});
    add({.kind = FavKind::image, .source = from("周晓雨"), .text = "山顶",
         .media = {media("image", "top.jpg", picture(QColor(220, 120, 60)), 4000, 3000)}});
    add({.kind = FavKind::video, .source = from("陈可"), .media = {media("video", "clip.mp4", picture(QColor(40, 160, 90)))}});
    add({.kind = FavKind::album, .source = from("周晓雨"),
         .media = {media("image", "a.jpg", picture(Qt::red)), media("image", "b.jpg", picture(Qt::blue)),
                   media("image", "c.jpg", picture(Qt::darkGreen))}});
    add({.kind = FavKind::file, .source = from("Amy"), .media = {media("file", "报告.pdf")}});
    add({.kind = FavKind::audio, .source = from("陈可"), .media = {media("audio", "voice_1.m4a")}});
    add({.kind = FavKind::location, .source = from("周晓雨"),
         .loc = LocationInfo{.lat = 31.2304, .lng = 121.4737, .accuracy = 0, .name = "人民广场", .addr = "上海市黄浦区"}});
  }
  // Returns the same home on each call, so what one model opens is seen by all.
  HomeModel& home() {
    if (!home_) home_ = std::make_unique<HomeModel>(state());
    return *home_;
  }

  ScriptedUiHost ui_;
  std::unique_ptr<HomeModel> home_;
};

}  // namespace velaro::app::testing
