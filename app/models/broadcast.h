#pragma once

#include <QList>
#include <QString>

#include "models/json_codec.h"
#include "models/times.h"

namespace velaro::app::models {

// A broadcast list: one notice sent to several friends. Its id is also the
// notice id that its messages and its recipients' unread counts carry.
struct Broadcast {
  QString id;
  Time at{};
  QList<QString> sids;  // the recipients, in order
  Time readAt{};
};

Json broadcastToJson(const Broadcast& broadcast);
Broadcast broadcastFromJson(const Json& json);

template <>
struct Codec<Broadcast> : FunctionCodec<Broadcast, broadcastToJson, broadcastFromJson> {};

}  // namespace velaro::app::models
