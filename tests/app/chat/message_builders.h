/*
 * Builds message and media values from a few named fields, so that a row in a test table states
 * just what matters to it and the rest keeps its defaults.
 */
#pragma once

#include <QString>

#include "models/message.h"

// Small messages for the chat rules' tables.
namespace velaro::app::chat::fixtures {

// Takes the fields by value, so designated initializers can be written at the call and moved on.
inline models::Message message(models::Message::Fields fields) { return models::Message(std::move(fields)); }

inline models::Message linkMessage(const QString& id, const QString& text) {
  return message({.id = id, .text = text, .link = true});
}

inline MediaInfo media(const QString& kind, const QString& name = {}, const QString& caption = {},
                       bool sticker = false) {
  MediaInfo info;
  info.kind = kind;
  info.name = name;
  info.caption = caption;
  info.sticker = sticker;
  return info;
}

}  // namespace velaro::app::chat::fixtures
