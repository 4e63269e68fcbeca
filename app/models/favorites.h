#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/enum_texts.h"
#include "models/json_codec.h"
#include "models/message.h"
#include "models/note_doc.h"
#include "models/times.h"

namespace velaro::app::models {

enum class FavKind { text, link, image, video, album, file, audio, location, note };
enum class FavChatKind { single, group, broadcast };

// Where a favorite came from.
struct FavSource {
  FavChatKind chatKind = FavChatKind::single;
  QString chatId;
  QList<QString> msgIds;
  QString senderName;
  QString chatName;
  Time sentAt{};
};

struct FavMedia {
  MediaInfo info;
  QString file;  // the local copy
};

struct FavItem {
  QString id;
  FavKind kind = FavKind::text;
  bool isPublic = false;
  Time createdAt{};
  Time updatedAt{};
  std::optional<FavSource> source;
  QString text;
  QList<FavMedia> media;
  std::optional<LocationInfo> loc;
  std::optional<NoteDoc> note;

  // An audio favorite whose first media item is a voice message.
  bool isVoice() const;
};

// The link composer's normaliser: the address to keep, or none for a text
// that is no acceptable web address.
using LinkNormalizer = std::function<std::optional<QString>(const QString&)>;

// The web addresses in a text, in order, without trailing punctuation, as
// the normaliser accepts them.
QList<QString> favLinksIn(const QString& text, const LinkNormalizer& normalize);
FavKind favKindOfMessage(const Message& message, const LinkNormalizer& normalize);

Json favItemToJson(const FavItem& item);
FavItem favItemFromJson(const Json& json);

template <>
struct EnumTexts<FavKind> {
  static constexpr std::array values{
      std::pair{FavKind::text, "text"},   std::pair{FavKind::link, "link"},
      std::pair{FavKind::image, "image"}, std::pair{FavKind::video, "video"},
      std::pair{FavKind::album, "album"}, std::pair{FavKind::file, "file"},
      std::pair{FavKind::audio, "audio"}, std::pair{FavKind::location, "location"},
      std::pair{FavKind::note, "note"}};
};

template <>
struct EnumTexts<FavChatKind> {
  static constexpr std::array values{std::pair{FavChatKind::single, "single"},
                                     std::pair{FavChatKind::group, "group"},
                                     std::pair{FavChatKind::broadcast, "broadcast"}};
};

template <>
struct Codec<FavItem> : FunctionCodec<FavItem, favItemToJson, favItemFromJson> {};

}  // namespace velaro::app::models
