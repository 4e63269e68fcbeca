/*
 * Turns one BubbleInput into what a bubble shows, and taps on the bubble into signals. The
 * constructor and update() store the input and run decide(), which settles form, content, media
 * loaders and body in that order. The getters work out their values from this state when they are
 * read, and changed, mediaChanged and voiceChanged tell the view to read again. Taps are checked
 * against the same state before a signal goes out. Times come from the clock passed in, which also
 * drives the burn countdown and the delay that ends hovering.
 */
#include "screens/bubble/message_bubble_model.h"

#include <QImage>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "chat/message_summaries.h"
#include "chat/message_tests.h"
#include "chat_actions/message_menu.h"
#include "chat_format/album_grid.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "links/link_meta_cache.h"
#include "links/link_rules.h"
#include "runtime/detached.h"
#include "screens/bubble/bubble_form.h"
#include "screens/bubble/bubble_look.h"
#include "screens/bubble/media_text.h"
#include "services/calls/call_notes.h"
#include "services/favorites/note_pack.h"
#include "voice/voice_files.h"

namespace velaro::app {
namespace {

constexpr qint64 kHideDelayMs = 150;
// Equals the longer side that stickerDisplaySize gives a sticker's box, so the two have to change
// together.
constexpr int kStickerSide = 120;
constexpr int kAlbumTileSide = 110;

QString contentName(BubbleContent content) {
  switch (content) {
    case BubbleContent::album:
      return QStringLiteral("album");
    case BubbleContent::locked:
      return QStringLiteral("locked");
    case BubbleContent::burnContent:
      return QStringLiteral("burnContent");
    case BubbleContent::burnClosed:
      return QStringLiteral("burnClosed");
    case BubbleContent::voice:
      return QStringLiteral("voice");
    case BubbleContent::sticker:
      return QStringLiteral("sticker");
    case BubbleContent::media:
      return QStringLiteral("media");
    case BubbleContent::card:
      return QStringLiteral("card");
    case BubbleContent::location:
      return QStringLiteral("location");
    case BubbleContent::sealed:
      return QStringLiteral("sealed");
    case BubbleContent::link:
      return QStringLiteral("link");
    case BubbleContent::text:
      return QStringLiteral("text");
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a content kind is added without a name.
  return {};
}

QString burnName(TimeLine::Burn burn) {
  switch (burn) {
    case TimeLine::Burn::none:
      return QStringLiteral("none");
    case TimeLine::Burn::countdown:
      return QStringLiteral("countdown");
    case TimeLine::Burn::ttl:
      return QStringLiteral("ttl");
  }
  return {};
}

// The embedded thumbnail as an address the image element can load.
QString thumbUrl(const QByteArray& thumb) {
  // Without a thumbnail the address stays empty, instead of a data address with no picture in it.
  if (thumb.isEmpty()) return {};
  return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(thumb.toBase64());
}

models::Time nowOf(const Clock& clock) { return models::timeFromMilliseconds(clock.nowMs()); }

}  // namespace

MessageBubbleModel::MessageBubbleModel(BubbleInput input, Clock& clock, MessageMenuHost* menus,
                                       QObject* parent)
    : QObject(parent), input_(std::move(input)), clock_(clock), menus_(menus) {
  decide();
}

// A runMenu may still be waiting for its menu; the flag it shares tells it that this object is
// gone.
MessageBubbleModel::~MessageBubbleModel() { *alive_ = false; }

// Listeners hear retiredChanged while the object still exists. The deletion waits for the event
// loop, so callers further up the stack can still finish with the bubble.
void MessageBubbleModel::retire() {
  retired_ = true;
  emit retiredChanged();
  deleteLater();
}

// Replaces the whole input but keeps what lives outside it: hovering, the collapsed translation
// and transcript, and a note being opened. Both signals go out because the pictures and album
// tiles may be different ones now.
void MessageBubbleModel::update(BubbleInput input) {
  input_ = std::move(input);
  decide();
  emit changed();
  emit mediaChanged();
}

// The order matters: content_ picks which media and link are followed, body() asks media_ whether
// there is a picture, and the countdown depends on form_ and bare_. The getters read these fields,
// so a new input has to pass through here before changed goes out.
void MessageBubbleModel::decide() {
  const models::Message& message = input_.message;
  form_ = velaro::app::bubbleForm(message, input_.blocked, static_cast<bool>(input_.nameOf));
  ContentFacts facts{!input_.album.isEmpty(), input_.locked, input_.playback != nullptr, input_.cardValid};
  // The connection to the previous input's player goes first. Otherwise each update would add one
  // more, and a single change of the player would emit voiceChanged several times.
  disconnect(playbackChanges_);
  if (input_.playback) {
    playbackChanges_ =
        connect(input_.playback, &voice::VoicePlayback::changed, this, &MessageBubbleModel::voiceChanged);
  }
  content_ = velaro::app::bubbleContent(message, facts);
  followMedia();
  followLink();
  body_ = body();
  // Worked out anew for each input, since a quote or a first reaction can arrive with an update.
  // The result also reaches timeLine() and decides whether a countdown runs.
  bare_ = isBareMedia(message, content_, input_.quote.has_value(), !input_.reactions.isEmpty());
  framed_ = content_ == BubbleContent::media && isFramedRow(message, content_, input_.quote.has_value());
  // A burning message counts down once a second while it shows.
  if (form_ == BubbleForm::Regular && isBurning(message) && !bare_) {
    // A running timer is kept, so frequent updates do not keep pushing the next tick back. A tick
    // only emits changed; the seconds left are worked out from the clock when timeLineMap() is
    // read.
    if (!countdown_.isActive()) countdown_ = clock_.startRepeating(1000, [this] { emit changed(); });
  } else {
    countdown_.cancel();
  }
}

// Runs on each decide(), so the old connection is dropped even when the message no longer shows a
// link. The new one is made before load(), so an entry announced during that call is not missed.
void MessageBubbleModel::followLink() {
  disconnect(linkPreviews_);
  if (content_ != BubbleContent::link || !input_.linkMeta) return;
  // The trimmed message text, and the same key under which link() looks up the entry; both have to
  // keep using text().
  const QString address = text();
  linkPreviews_ = connect(input_.linkMeta, &LinkMetaCache::entryArrived, this, [this, address](const QString& arrived) {
    if (arrived == address) emit changed();
  });
  input_.linkMeta->load({address});
}

void MessageBubbleModel::followMedia() {
  // Lists that load nothing still draw the thumbnails their messages carry.
  static const auto noAccess = std::make_shared<const MediaAccess>();
  // The fallback is one static object, so access compares equal from one update to the next and
  // the existing loaders are kept rather than built anew.
  const std::shared_ptr<const MediaAccess> access = input_.mediaAccess ? input_.mediaAccess : noAccess;
  const auto& media = input_.message.media();
  const bool shows = media && (content_ == BubbleContent::media || content_ == BubbleContent::voice ||
                               content_ == BubbleContent::sticker || content_ == BubbleContent::burnContent);
  // Content that shows no single media item, such as an album or a locked message, drops the
  // loader and what it held.
  if (!shows) {
    media_.reset();
  } else {
    // Rounded up so the width handed over is not below the box: an 800x1200 picture has a box
    // 186.67 wide and gets 187.
    const int width = content_ == BubbleContent::sticker
                          ? kStickerSide
                          : static_cast<int>(std::ceil(mediaDisplaySize(*media).width()));
    // With the same access the existing loader takes the new info and keeps its connection.
    // Another access needs a new loader, and assigning it destroys the old one together with its
    // connection.
    if (media_ && media_->access() == access) {
      media_->setInfo(*media, width);
    } else {
      media_ = std::make_unique<BubbleMedia>(access, *media, width);
      // Only a different body needs the full changed signal. Steps within the same body are told
      // by mediaChanged and voiceChanged alone, which spares the view from reading everything
      // again.
      connect(media_.get(), &BubbleMedia::changed, this, [this] {
        const QString drawnBy = body();
        emit mediaChanged();
        emit voiceChanged();
        // A loaded image turns its file row into a picture.
        if (drawnBy != body_) {
          body_ = drawnBy;
          emit changed();
        }
      });
    }
  }
  // Set on each pass, since a kept loader may go from ordinary to burning content or back.
  if (media_) media_->setBurning(content_ == BubbleContent::burnContent);
  // Album tiles follow their messages one by one.
  std::vector<std::unique_ptr<BubbleMedia>> tiles;
  for (const AlbumTile& shown : albumTiles(input_.album.size())) {
    const MediaInfo info = input_.album[shown.index].media().value_or(MediaInfo{});
    // A loader is found by its address wherever its tile stood before, so a message joining or
    // leaving the album lets the others keep theirs. A reused loader is moved out and leaves null
    // behind, hence the test of old; two tiles with the same address therefore never share one.
    const auto kept = std::ranges::find_if(tiles_, [&](const std::unique_ptr<BubbleMedia>& old) {
      return old && old->info().url == info.url && old->access() == access;
    });
    if (kept != tiles_.end()) {
      tiles.push_back(std::move(*kept));
      tiles.back()->setInfo(info, kAlbumTileSide);
    } else {
      tiles.push_back(std::make_unique<BubbleMedia>(access, info, kAlbumTileSide));
      connect(tiles.back().get(), &BubbleMedia::changed, this, &MessageBubbleModel::mediaChanged);
    }
  }
  // What is left in the old list belongs to tiles no longer shown and is destroyed here.
  tiles_ = std::move(tiles);
}

QString MessageBubbleModel::noticeText() const {
  if (form_ == BubbleForm::Notice)
    return velaro::app::noticeText(input_.message, input_.blocked, input_.sender);
  return {};
}

QVariantList MessageBubbleModel::nudgePieces() const {
  if (form_ != BubbleForm::NudgeNote) return {};
  QVariantList list;
  for (const chat::NudgePiece& piece :
       chat::nudgePieces(input_.message.text(), input_.message.mentions(), input_.mySid, input_.nameOf)) {
    list.append(QVariantMap{{QStringLiteral("text"), piece.text}, {QStringLiteral("sid"), piece.sid}});
  }
  return list;
}

QString MessageBubbleModel::content() const { return contentName(content_); }

// Names the part that draws the content. Media, voice and burning media need a closer look; other
// content goes by its own name. For an image the answer depends on media_, so it can change
// without a new input, which is why the slot in followMedia() compares it with body_.
QString MessageBubbleModel::body() const {
  const auto& media = input_.message.media();
  const bool mediaBody = content_ == BubbleContent::media || content_ == BubbleContent::voice ||
                         (content_ == BubbleContent::burnContent && media);
  if (!mediaBody) return contentName(content_);
  // A picture shows once there is one to draw: a video's tile always, an
  // image with a thumbnail that decodes, or loaded; else its file row. A
  // burning video plays nowhere: its name shows.
  if (media->kind == u"video") {
    return content_ == BubbleContent::burnContent ? QStringLiteral("file") : QStringLiteral("picture");
  }
  if (media->kind == u"image")
    return media_ && media_->hasPicture() ? QStringLiteral("picture") : QStringLiteral("file");
  if (media->kind == u"audio" && input_.playback) return QStringLiteral("voice");
  if (input_.handlers.openNote && media->mime == QLatin1String(favorites::kNoteMime)) return QStringLiteral("note");
  return QStringLiteral("file");
}

bool MessageBubbleModel::voicePill() const {
  return isVoicePill(input_.message, content_, !sender().isEmpty(), input_.quote.has_value(),
                     !input_.reactions.isEmpty(), input_.transcribing);
}

// The content must have a tap action and its handler flag must be set. tap() asks this first, so
// its signals go out only under both conditions.
bool MessageBubbleModel::tappable() const {
  if (form_ != BubbleForm::Regular) return false;
  switch (bubbleTap(content_)) {
    case BubbleTap::openPin:
      return input_.handlers.openPin;
    case BubbleTap::openBurn:
      return input_.handlers.openBurn;
    case BubbleTap::openLocation:
      return input_.handlers.openLocation;
    case BubbleTap::showCard:
      return input_.handlers.showCard;
    case BubbleTap::none:
      return false;
  }
  return false;
}

// Ranges are given only together with shownText. Without it text() falls back to the message's own
// text, which the ranges need not fit.
QVariantList MessageBubbleModel::mentions() const {
  QVariantList ranges;
  if (content_ != BubbleContent::text || !input_.shownText) return ranges;
  for (const MentionRange& range : input_.mentions) {
    ranges.append(
        QVariantMap{{QStringLiteral("start"), range.start}, {QStringLiteral("length"), range.length}});
  }
  return ranges;
}

// What this returns depends on content_, so it is right only after decide() has set that. Locked,
// sealed and unopened burning messages give a placeholder instead of their text. A card gives
// nothing here, as details() carries its name and ID, and other content with media gives the
// caption.
QString MessageBubbleModel::text() const {
  const models::Message& message = input_.message;
  switch (content_) {
    case BubbleContent::link:
      return message.text().trimmed();
    case BubbleContent::text:
      return input_.shownText.value_or(message.text());
    case BubbleContent::locked:
      return t(QStringLiteral("带 PIN 码的消息，点击输入"));
    case BubbleContent::burnClosed:
      return t(QStringLiteral("阅后即焚消息，点击查看"));
    case BubbleContent::sealed:
      return t(QStringLiteral("带 PIN 码的消息"));
    case BubbleContent::card:
      return {};
    default:
      return message.media() ? message.media()->caption : message.text();
  }
}

// Joins author, content and time with commas and drops empty parts, so no stray comma is read out.
// Textual content is read as the bubble shows it, which means a locked or unopened burning message
// gives its placeholder. Other content, call notes included, is read as its summary.
QString MessageBubbleModel::accessibleName() const {
  switch (form_) {
    case BubbleForm::Notice:
      return noticeText();
    case BubbleForm::NudgeNote: {
      QString line;
      for (const QVariant& piece : nudgePieces()) line += piece.toMap().value(QStringLiteral("text")).toString();
      return line;
    }
    case BubbleForm::CallNote:
    case BubbleForm::Regular:
      break;
  }
  const bool textual = content_ == BubbleContent::text || content_ == BubbleContent::link ||
                       content_ == BubbleContent::locked || content_ == BubbleContent::burnClosed ||
                       content_ == BubbleContent::sealed;
  QStringList parts;
  parts.append(author());
  parts.append(textual ? text() : chat::messageSummary(input_.message));
  parts.append(timeLine().time);
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

// The box follows the sticker mark of the media itself and not content_. A length below 1 ms
// counts as unknown and gives the plain word for voice in place of a duration.
QVariantMap MessageBubbleModel::media() const {
  const auto& media = input_.message.media();
  if (!media) return {};
  const QSizeF box = media->sticker ? stickerDisplaySize(*media) : mediaDisplaySize(*media);
  return {
      {QStringLiteral("kind"), media->kind},
      {QStringLiteral("name"), media->name},
      {QStringLiteral("size"), formatSize(media->size)},
      {QStringLiteral("voiceLength"),
       media->duration_ms < 1 ? t(QStringLiteral("语音")) : voice::formatVoiceDuration(media->duration_ms)},
      {QStringLiteral("width"), static_cast<qreal>(box.width())},
      {QStringLiteral("height"), static_cast<qreal>(box.height())},
      {QStringLiteral("caption"), media->caption.trimmed()},
      {QStringLiteral("viewable"), input_.handlers.openMedia && chat::viewableMedia(input_.message)}};
}

// The order decides which state wins: loading, expired, failed, playing, idle. The player has one
// current key, so its loading and playing count only when that key is this clip's url; otherwise a
// bubble would show the state of another clip.
QString MessageBubbleModel::voiceState() const {
  const voice::VoicePlayback* playback = input_.playback;
  const auto& media = input_.message.media();
  const bool current = playback && media && playback->currentKey() == media->url;
  if (current && playback->loading()) return QStringLiteral("loading");
  if (media_ && media_->state() == BubbleMedia::State::expired) return QStringLiteral("expired");
  if (media_ && media_->voiceFailed()) return QStringLiteral("failed");
  return current && playback->playing() ? QStringLiteral("playing") : QStringLiteral("idle");
}

QString MessageBubbleModel::mediaState() const {
  return BubbleMedia::stateName(media_ ? media_->state() : BubbleMedia::State::idle);
}

// Without a loader this is a null image and not an invalid variant, so the view still receives an
// image.
QVariant MessageBubbleModel::picture() const {
  return media_ ? QVariant(media_->picture()) : QVariant(QImage());
}

QString MessageBubbleModel::videoDuration() const {
  return media_ && media_->info().kind == u"video" ? formatVideoTime(media_->durationMs()) : QString();
}

bool MessageBubbleModel::videoWorking() const { return media_ && media_->working(); }

QVariant MessageBubbleModel::tilePicture(int index) const {
  // The index comes from the view, which may still ask for a tile that an update has removed.
  if (index < 0 || index >= static_cast<int>(tiles_.size())) return QVariant(QImage());
  return QVariant(tiles_[static_cast<std::size_t>(index)]->picture());
}

// Until the cache has an entry, or when its name is empty, the site name taken from the address
// shows and the icon stays empty. followLink() emits changed when the entry arrives, which makes
// the view read this again.
QVariantMap MessageBubbleModel::link() const {
  if (content_ != BubbleContent::link) return {};
  const QString address = text();
  const std::optional<LinkMeta> meta = input_.linkMeta ? (*input_.linkMeta)[address] : std::nullopt;
  return {{QStringLiteral("address"), address},
          {QStringLiteral("name"), meta && !meta->name.isEmpty() ? meta->name : siteName(address)},
          {QStringLiteral("icon"), meta && meta->icon ? *meta->icon : QByteArray()},
          {QStringLiteral("marked"), input_.message.link()}};
}

// Translation, transcript and PIN hint are present even when empty, whereas the card and place
// keys are there only when the message has a card or a location. A card nickname made of blanks
// counts as none, so the username takes its place.
QVariantMap MessageBubbleModel::details() const {
  const models::Message& message = input_.message;
  QVariantMap map{{QStringLiteral("burnFlame"), message.burnTtl() > 0},
                  {QStringLiteral("pinHint"),
                   message.pinHint().isEmpty()
                       ? QString()
                       : t(QStringLiteral("提示：{p0}"), {{QStringLiteral("p0"), message.pinHint()}})},
                  {QStringLiteral("translation"), message.tr()},
                  {QStringLiteral("translating"), input_.translating},
                  {QStringLiteral("translationCollapsed"), translationCollapsed_},
                  {QStringLiteral("transcript"), message.stt()},
                  {QStringLiteral("transcribing"), input_.transcribing},
                  {QStringLiteral("transcriptCollapsed"), transcriptCollapsed_}};
  if (const auto& card = message.card()) {
    map.insert(QStringLiteral("cardName"),
               card->nickname.trimmed().isEmpty() ? card->username : card->nickname.trimmed());
    map.insert(QStringLiteral("cardUser"),
               card->username.isEmpty() ? QString() : QStringLiteral("ID: ") + card->username);
  }
  if (const auto& location = message.location()) {
    map.insert(QStringLiteral("placeName"), location->name);
    map.insert(QStringLiteral("placeAddress"), location->addr);
    map.insert(QStringLiteral("placeLatitude"), location->lat);
    map.insert(QStringLiteral("placeLongitude"), location->lng);
  }
  return map;
}

// Worked out against the clock on each read and not stored, so the labels are current after a
// countdown tick as well as after an update.
TimeLine MessageBubbleModel::timeLine() const {
  return velaro::app::timeLine(input_.message, input_.favorited, bare_, nowOf(clock_));
}

QVariantMap MessageBubbleModel::timeLineMap() const {
  const TimeLine line = timeLine();
  return {{QStringLiteral("burn"), burnName(line.burn)},
          {QStringLiteral("burnLabel"), line.burnLabel},
          {QStringLiteral("countdown"),
           line.burn == TimeLine::Burn::countdown
               ? t(QStringLiteral("{p0} 秒后销毁"),
                   {{QStringLiteral("p0"), QString::number(burnSecondsLeft(input_.message, nowOf(clock_)))}})
               : QString()},
          {QStringLiteral("star"), line.star},
          {QStringLiteral("edited"), line.edited ? t(QStringLiteral("已编辑")) : QString()},
          {QStringLiteral("time"), line.time}};
}

// Empty for own messages even when the input names a sender; voicePill() relies on that.
QString MessageBubbleModel::sender() const { return input_.message.out() ? QString() : input_.sender; }

// A 1:1 bubble shows no sender, yet a screen reader has no side to go by.
QString MessageBubbleModel::author() const {
  if (input_.message.out()) return t(QStringLiteral("我"));
  if (!input_.sender.isEmpty()) return input_.sender;
  return input_.nameOf ? input_.nameOf(input_.message.from()) : QString();
}

// The colour hangs on the sid and not on the name, so a sender who changes name keeps it.
QColor MessageBubbleModel::nameColor() const {
  return desktopNameColor(input_.senderSid.isEmpty() ? input_.message.from() : input_.senderSid);
}

QString MessageBubbleModel::avatarLetter() const {
  const QString name = input_.sender.trimmed();
  // A character outside the basic plane, such as 😀, takes two QChars, a high and a low surrogate.
  // Both are taken then, since one alone would be half a character.
  return name.isEmpty() ? QStringLiteral("?") : name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

QVariantMap MessageBubbleModel::quote() const {
  if (!input_.quote) return {};
  const QuoteView view = quoteView(*input_.quote);
  const std::optional<MediaInfo> media = quoteThumbMedia(*input_.quote);
  return {{QStringLiteral("label"), view.label},
          {QStringLiteral("thumb"), media ? thumbUrl(media->thumb) : QString()},
          {QStringLiteral("text"), view.text},
          {QStringLiteral("thumbKind"), view.thumbKind},
          {QStringLiteral("tappable"), input_.quote->tappable}};
}

// With mySid b and the sids a, b, c the names are 我 and then those of a and c, and the count is 3.
// Without nameOf the names stay empty while the count still holds.
QVariantList MessageBubbleModel::reactions() const {
  QVariantList list;
  for (const auto& [reaction, sids] : input_.reactions) {
    // The own sid may be unknown; an empty one must not match an entry.
    const bool mine = !input_.mySid.isEmpty() && sids.contains(input_.mySid);
    // Who reacted: "我" first, then the others in their order.
    QStringList names;
    if (mine) names.append(t(QStringLiteral("我")));
    for (const QString& sid : sids) {
      if (sid != input_.mySid && input_.nameOf) names.append(input_.nameOf(sid));
    }
    list.append(
        QVariantMap{{QStringLiteral("value"), reaction},
                    {QStringLiteral("count"), sids.size()},
                    {QStringLiteral("names"), input_.nameOf ? names.join(QStringLiteral(", ")) : QString()},
                    {QStringLiteral("mine"), mine},
                    {QStringLiteral("word"), isTextReaction(reaction)}});
  }
  return list;
}

// Only a reaction among the current chips counts, so a tap on one that an update has just removed
// does nothing.
void MessageBubbleModel::tapReaction(const QString& reaction) {
  // The pane toggles it: a reaction of mine goes, another one is added.
  const bool shown = std::ranges::any_of(input_.reactions, [&](const auto& entry) { return entry.first == reaction; });
  if (shown && (input_.options || input_.handlers.reactionChips)) emit actionChosen(reactKey(reaction));
}

QVariantMap MessageBubbleModel::callNote() const {
  const auto& call = input_.message.call();
  if (!call) return {};
  return {
      {QStringLiteral("title"), callNoteTitle(*call)}, {QStringLiteral("detail"), callNoteDetail(*call)},
      {QStringLiteral("missed"), isMissedCall(*call)}, {QStringLiteral("video"), call->video},
      {QStringLiteral("placed"), call->out},           {QStringLiteral("clickable"), input_.handlers.call}};
}

// Lengths are read from tiles_, which followMedia() fills from the same albumTiles() list. The two
// stay in step only as long as the album changes through update().
QVariantList MessageBubbleModel::album() const {
  QVariantList list;
  for (const AlbumTile& tile : albumTiles(input_.album.size())) {
    const auto& media = input_.album[tile.index].media();
    const bool video = media && media->kind == u"video";
    list.append(QVariantMap{
        {QStringLiteral("kind"), media ? media->kind : QString()},
        {QStringLiteral("more"), tile.more},
        {QStringLiteral("duration"), video && tile.more == 0
                                         ? formatVideoTime(tiles_[static_cast<std::size_t>(tile.index)]->durationMs())
                                         : QString()}});
  }
  return list;
}

QString MessageBubbleModel::albumCaption() const { return app::albumCaption(input_.album); }

// An album carries the time of its last message, not that of input_.message.
QString MessageBubbleModel::albumTime() const {
  if (input_.album.isEmpty()) return {};
  return formatMessageTime(input_.album.last().at(), models::timeFromMilliseconds(clock_.nowMs()));
}

// canForward matters only without options, since hoverBar() otherwise goes by their own forward
// entry. For an album one message that can be forwarded is enough.
HoverBar MessageBubbleModel::bar() const {
  bool canForward = false;
  if (input_.handlers.forward) {
    canForward = input_.album.isEmpty() ? chat::hasForwardButton(input_.message)
                                        : std::ranges::any_of(input_.album, &models::Message::canForward);
  }
  return hoverBar(input_.options, canForward);
}

// Stricter than the bar: options that offer forwarding are not enough, as the message itself, or
// at least one of the album, has to allow it too.
bool MessageBubbleModel::forwardButton() const {
  if (!bar().forward) return false;
  return input_.album.isEmpty() ? chat::hasForwardButton(input_.message)
                                : std::ranges::any_of(input_.album, &models::Message::canForward);
}

// Here the options say whether a reaction is mine, while reactions() looks for mySid among the
// sids.
QVariantMap MessageBubbleModel::hoverBarMap() const {
  const HoverBar hover = bar();
  QVariantList reactions;
  for (const QString& reaction : hover.reactions) {
    reactions.append(
        QVariantMap{{QStringLiteral("value"), reaction},
                    {QStringLiteral("mine"), input_.options && input_.options->mine.contains(reaction)},
                    {QStringLiteral("word"), isTextReaction(reaction)}});
  }
  return {{QStringLiteral("reactions"), reactions},
          {QStringLiteral("reply"), hover.reply},
          {QStringLiteral("forward"), hover.forward},
          {QStringLiteral("shown"), form_ == BubbleForm::Regular}};
}

void MessageBubbleModel::tap() {
  if (!tappable()) return;
  switch (bubbleTap(content_)) {
    case BubbleTap::openPin:
      emit openPinRequested();
      break;
    case BubbleTap::openBurn:
      emit openBurnRequested();
      break;
    case BubbleTap::openLocation:
      emit openLocationRequested();
      break;
    case BubbleTap::showCard:
      emit showCardRequested();
      break;
    case BubbleTap::none:
      break;
  }
}

void MessageBubbleModel::openLink() {
  if (content_ != BubbleContent::link) return;
  // A link with linkAuth goes to the pane or nowhere: without the handler the tap ends here and
  // does not fall back to opening the address.
  if (input_.message.linkAuth()) {
    if (input_.handlers.openLink) emit openLinkRequested();
    return;
  }
  emit openAddressRequested(text());
}

void MessageBubbleModel::showMedia() {
  if (media_) media_->shown();
  for (const auto& tile : tiles_) tile->shown();
}

// The cases go from the narrowest down: burning content, a note, the viewer, then the loader's own
// tap. That last step takes expired media, media that cannot be viewed, and panes without
// openMedia.
void MessageBubbleModel::openMedia() {
  if (!media_) return;
  // Burning content shows in its bubble and nowhere else: a picture loads
  // there, a video or file shows its name only.
  if (content_ == BubbleContent::burnContent) {
    if (media_->info().kind == u"image") media_->tap();
    return;
  }
  if (body() == u"note") {
    // Further taps are ignored until setNoteOpening(false), so one note is not requested twice.
    if (!noteOpening_) emit openNoteRequested();
    return;
  }
  // Expired media says so before anything opens.
  const BubbleMedia::State state = media_->state();
  if (state != BubbleMedia::State::expired && input_.handlers.openMedia && chat::viewableMedia(input_.message)) {
    // The viewer loads what it shows; a picture not loaded here loads along.
    if (media_->info().kind == u"image" &&
        (state == BubbleMedia::State::idle || state == BubbleMedia::State::failed))
      media_->tap();
    emit openMediaRequested();
    return;
  }
  media_->tap();
}

QString MessageBubbleModel::noteTitle() const {
  const auto& media = input_.message.media();
  return media ? favorites::noteTitle(media->name) : QString();
}

void MessageBubbleModel::setNoteOpening(bool opening) {
  if (noteOpening_ == opening) return;
  noteOpening_ = opening;
  emit changed();
}

void MessageBubbleModel::toggleVoice() {
  // body() answers voice only when playback is set, which is what allows the dereference below.
  if (body() != u"voice" || !input_.loadClip || !media_) return;
  media_->toggleVoice(*input_.playback, input_.loadClip);
}

void MessageBubbleModel::toggleTranslation() {
  // While a translation is on its way, or when there is none, there is nothing to fold and the
  // collapsed state stays as it was.
  if (input_.translating || input_.message.tr().isEmpty()) return;
  translationCollapsed_ = !translationCollapsed_;
  emit changed();
}

void MessageBubbleModel::toggleTranscript() {
  if (input_.transcribing || input_.message.stt().isEmpty()) return;
  transcriptCollapsed_ = !transcriptCollapsed_;
  emit changed();
}

void MessageBubbleModel::openAlbumItem(int index) {
  // The bound is the album and not tiles_, so an item without a tile of its own can be opened too.
  if (input_.handlers.albumItem && index >= 0 && index < input_.album.size()) emit albumItemOpened(index);
}

void MessageBubbleModel::tapQuote() {
  if (input_.quote && input_.quote->tappable) emit quoteTapped();
}

void MessageBubbleModel::tapAvatar() {
  if (input_.handlers.avatar) emit avatarTapped();
}

void MessageBubbleModel::doubleTapAvatar() {
  if (input_.handlers.nudge) emit nudged();
}

void MessageBubbleModel::tapCallNote() {
  if (form_ == BubbleForm::CallNote && input_.handlers.call) emit callRequested(input_.message.call()->video);
}

void MessageBubbleModel::tapFooter() {
  if (!input_.footer.isEmpty()) emit footerTapped();
}

void MessageBubbleModel::openPerson(const QString& sid) {
  // The sid comes from the caller; only one that the message itself mentions opens a person.
  if (form_ == BubbleForm::NudgeNote && input_.message.mentions().contains(sid)) emit personOpened(sid);
}

void MessageBubbleModel::menuAt(qreal x, qreal y) {
  if (form_ != BubbleForm::Regular) return;
  showMenu(QPointF(x, y), true);
}

// The menu's point is the middle of the top edge, and the whole box goes along as its anchor: x
// 100, y 50, width 200 and height 40 give the point (200, 50).
void MessageBubbleModel::menuBeside(qreal x, qreal y, qreal width, qreal height) {
  if (form_ != BubbleForm::Regular) return;
  const QRectF anchor(x, y, width, height);
  showMenu(QPointF(anchor.center().x(), anchor.top()), true, anchor);
}

// Opens 4 below the lower edge of the given box and without reactions: y 50 and height 24 give 78.
void MessageBubbleModel::more(qreal x, qreal y, qreal /*width*/, qreal height) {
  if (form_ != BubbleForm::Regular) return;
  showMenu(QPointF(x, y + height + 4), false);
}

void MessageBubbleModel::showMenu(QPointF at, bool withReactions, QRectF anchor) {
  // Without options or a menu host the menu is left to whoever listens to menuRequested.
  if (!input_.options || !menus_) {
    emit menuRequested(at.x(), at.y(), withReactions, anchor);
    return;
  }
  startDetached(runMenu(at, withReactions, anchor), QStringLiteral("message menu"));
}

QCoro::Task<void> MessageBubbleModel::runMenu(QPointF at, bool withReactions, QRectF anchor) {
  // Copied before the wait, because the bubble can be destroyed while the menu is open and alive_
  // is gone with it. The options are copied for a similar reason: update() can replace input_ in
  // the meantime.
  const std::shared_ptr<bool> alive = alive_;
  MessageOptions options = *input_.options;
  options.anchor = anchor;
  std::optional<QString> chosen;
  if (withReactions) {
    chosen = co_await menus_->messageMenu(at, std::move(options));
  } else {
    chosen = co_await menus_->actionMenu(at, std::move(options.actions));
  }
  // The local flag is read before any member is touched. A menu that returns no choice emits
  // nothing.
  if (*alive && chosen) emit actionChosen(*chosen);
}

void MessageBubbleModel::barAction(const QString& key) {
  // Without options forwarding belongs to the pane and has its own signal; with them it is a menu
  // key like the others.
  if (key == u"forward" && !input_.options) {
    if (bar().forward) emit forwardRequested();
    return;
  }
  // The key is checked against the bar as it is now, so a button that is no longer offered has no
  // effect. A reaction's key is the prefix followed by the reaction, which mid() cuts out again
  // for the comparison.
  const HoverBar hover = bar();
  const bool offered = (key == u"reply" && hover.reply) || (key == u"forward" && hover.forward) ||
                       (key.startsWith(QString::fromUtf16(kReactPrefix)) &&
                        hover.reactions.contains(key.mid(QString::fromUtf16(kReactPrefix).size())));
  if (offered) emit actionChosen(key);
}

void MessageBubbleModel::textPressed(bool secondaryOnly, bool hasSelection) {
  rightPress_ = secondaryOnly;
  // Kept from the press, as textReleased() decides by what was selected then and not at the
  // release.
  if (secondaryOnly) selectionAtPress_ = hasSelection;
}

// The menu opens when the last button goes up after a press of the secondary button alone with no
// text selected. The flag is cleared in any case, so when two buttons are released one after the
// other, the second release does not open it. The result tells the caller whether a menu was
// opened.
bool MessageBubbleModel::textReleased(bool buttonsLeft, qreal x, qreal y) {
  const bool open = !buttonsLeft && rightPress_ && !selectionAtPress_;
  rightPress_ = false;
  if (open) menuAt(x, y);
  return open;
}

void MessageBubbleModel::enter() {
  // Cancelled before the early return, since hovered_ is still true while a hide is pending.
  hideTimer_.cancel();
  if (hovered_) return;
  hovered_ = true;
  emit hoveredChanged();
}

// Hovering ends 150 ms after the pointer leaves. An enter() within that time cancels the timer, so
// moving out and straight back emits nothing and the bar does not flicker.
void MessageBubbleModel::leave() {
  hideTimer_ = clock_.startTimer(kHideDelayMs, [this] {
    if (!hovered_) return;
    hovered_ = false;
    emit hoveredChanged();
  });
}

int MessageBubbleModel::maxWidth(int windowWidth) { return bubbleMaxWidth(windowWidth); }

QVariantMap MessageBubbleModel::colors(bool dark) {
  const BubbleColors look = desktopBubbleColors(dark);
  return {{QStringLiteral("text"), look.text},
          {QStringLiteral("secondaryText"), look.secondaryText},
          {QStringLiteral("outgoing"), look.outgoing},
          {QStringLiteral("incoming"), look.incoming}};
}

QPointF MessageBubbleModel::barAnchor(qreal x, qreal y, qreal width, qreal height) const {
  return hoverBarAnchor(QRectF(x, y, width, height), out());
}

}  // namespace velaro::app

#include "moc_message_bubble_model.cpp"
