#pragma once

#include <functional>

#include "models/message.h"

namespace velaro::app::testing {

// A text message from the peer, sent at 12:00 of the tests' day, changed by
// the given edit of its fields.
inline models::Message message(const std::function<void(models::Message::Fields&)>& edit = {}) {
  models::Message::Fields fields;
  fields.id = QStringLiteral("m1");
  fields.at = models::timeFromMilliseconds(1'750'000'000'000);
  fields.text = QStringLiteral("你好 hello");
  if (edit) edit(fields);
  return models::Message(std::move(fields));
}

inline MediaInfo media(const char* kind, const char* caption = "") {
  MediaInfo info;
  info.kind = QString::fromUtf8(kind);
  info.caption = QString::fromUtf8(caption);
  info.name = QStringLiteral("file.bin");
  info.size = 2048;
  return info;
}

}  // namespace velaro::app::testing
