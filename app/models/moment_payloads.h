#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/moments.h"

// The small payloads that carry moments between devices: the content blob,
// and the key, action and delete bodies of 1:1 system messages of kind
// "moment". Each is one UTF-8 JSON object. The decoders give none for
// anything they refuse and never fail; a receiver tries action, delete and
// key in that order.
namespace velaro::app::models {

struct MomentContent {
  QList<MediaInfo> media;
  QString text;
};

struct MomentKey {
  QString id;
  MomentPointer pointer;
  std::int64_t ts = 0;
};

struct MomentAction {
  std::optional<QString> cid;
  QString id;
  QString op;  // "like", "unlike", "comment" or "uncomment"
  std::optional<QString> re;
  QString text;
  std::int64_t ts = 0;
};

struct MomentActionExtras {
  std::optional<QString> cid;
  QString text;
  std::optional<QString> re;
};

QByteArray encodeMomentContent(const QString& id, std::int64_t ts, const QString& text,
                               const QList<MediaInfo>& media);
// At most 9 images or videos; a text over 2,000 UTF-16 code units keeps its
// first 2,000.
std::optional<MomentContent> decodeMomentContent(QByteArrayView bytes, const QString& expectedId);

QByteArray encodeMomentKey(const QString& id, std::int64_t ts, const MomentPointer& pointer);
std::optional<MomentKey> decodeMomentKey(QByteArrayView bytes);

QByteArray encodeMomentAction(const QString& id, const QString& op, std::int64_t ts,
                              const MomentActionExtras& extras = {});
// A comment needs a comment id and a text; a text over 500 user-perceived
// characters keeps its first 500.
std::optional<MomentAction> decodeMomentAction(QByteArrayView bytes);

QByteArray encodeMomentDelete(const QString& id);
// The id of the deleted moment.
std::optional<QString> decodeMomentDelete(QByteArrayView bytes);

}  // namespace velaro::app::models
