/*
 * Stores favorites as JSON, finds web addresses in text and decides which kind of favorite a
 * message becomes. The item table builds on the codecs for the source and the media entries, which
 * use tables of their own. Link search and kind choice share one path: a plain text message counts
 * as a link as soon as favLinksIn returns an address the normaliser accepts.
 */
#include "models/favorites.h"

#include <QRegularExpression>

#include "models/json_keys.h"
#include "models/message_json.h"

namespace velaro::app::models {

namespace {

constexpr auto sourceKeys = std::tuple{
    key<Required>("chatKind", &FavSource::chatKind), key<Required>("chatId", &FavSource::chatId),
    key<Required>("msgIds", &FavSource::msgIds),     key<Always>("senderName", &FavSource::senderName),
    key<Always>("chatName", &FavSource::chatName),   key<Required>("sentAt", &FavSource::sentAt),
};

Json sourceToJson(const FavSource& source) { return writeObject(source, sourceKeys); }
FavSource sourceFromJson(const Json& json) { return readObject<FavSource>(json, sourceKeys); }

constexpr auto favMediaKeys =
    std::tuple{key<Required>("info", &FavMedia::info), key<Required>("file", &FavMedia::file)};

Json favMediaToJson(const FavMedia& media) { return writeObject(media, favMediaKeys); }
FavMedia favMediaFromJson(const Json& json) { return readObject<FavMedia>(json, favMediaKeys); }

}  // namespace

// Both specialisations stand outside the unnamed namespace, as the language requires, and ahead of
// the code that reads or writes a whole favorite and needs them.
template <>
struct Codec<FavSource> : FunctionCodec<FavSource, sourceToJson, sourceFromJson> {};
template <>
struct Codec<FavMedia> : FunctionCodec<FavMedia, favMediaToJson, favMediaFromJson> {};

namespace {

constexpr auto favItemKeys = std::tuple{
    key<Required>("id", &FavItem::id),
    key<Required>("kind", &FavItem::kind),
    key<Required>("createdAt", &FavItem::createdAt),
    key<Required>("updatedAt", &FavItem::updatedAt),
    key<WhenPresent>("source", &FavItem::source),
    key<WhenNotEmpty>("text", &FavItem::text),
    key<WhenNotEmpty>("media", &FavItem::media),
    key<WhenPresent>("loc", &FavItem::loc),
    key<WhenPresent>("note", &FavItem::note),
    key<WhenSet>("public", &FavItem::isPublic),
};

// An address runs to white space, an angle bracket, a quote or a full-width
// punctuation mark; punctuation that ends a sentence is not part of it.
const QRegularExpression& linkPattern() {
  // A function-local static: the pattern is compiled once, on first use. Letter case is ignored,
  // so an upper-case scheme matches too.
  static const QRegularExpression pattern(
      QStringLiteral(R"(https?://[^\s<>"'，。！？；：、（）【】《》「」]+)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

const QRegularExpression& trailingPunctuation() {
  // Anchored at the end and repeated, so a whole run goes at once: a match ending in "x)." is cut
  // back to "x", while punctuation inside the address stays.
  static const QRegularExpression pattern(QStringLiteral(R"([.,;:!?)\]}]+$)"));
  return pattern;
}

}  // namespace

bool FavItem::isVoice() const {
  // The emptiness test must come before first(), which needs at least one element.
  return kind == FavKind::audio && !media.isEmpty() && isVoiceMedia(media.first().info);
}

// Trimming comes before the normaliser, which therefore judges the address without the sentence's
// punctuation. Refused candidates are left out, and an address that occurs twice is returned
// twice.
QList<QString> favLinksIn(const QString& text, const LinkNormalizer& normalize) {
  QList<QString> links;
  for (const auto& match : linkPattern().globalMatch(text)) {
    QString candidate = match.captured();
    candidate.remove(trailingPunctuation());
    if (auto link = normalize(candidate)) links.append(*link);
  }
  return links;
}

// Location is decided first, then media, and text only when there is neither, so a link in the
// text of a media message does not make it a link favorite. An unrecognised media kind becomes a
// file. Album and note are not produced here.
FavKind favKindOfMessage(const Message& message, const LinkNormalizer& normalize) {
  if (message.location()) return FavKind::location;
  if (!message.media())
    return favLinksIn(message.text(), normalize).isEmpty() ? FavKind::text : FavKind::link;
  const QString& kind = message.media()->kind;
  if (kind == u"image") return FavKind::image;
  if (kind == u"video") return FavKind::video;
  if (kind == u"audio") return FavKind::audio;
  return FavKind::file;
}

Json favItemToJson(const FavItem& item) { return writeObject(item, favItemKeys); }
FavItem favItemFromJson(const Json& json) { return readObject<FavItem>(json, favItemKeys); }

}  // namespace velaro::app::models
