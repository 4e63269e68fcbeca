#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "models/link_preset.h"
#include "models/times.h"

// Link settings pasted as JSON (often copied from a chat, with curly quotes,
// trailing commas and invisible spaces), read into a link preset.
namespace velaro::app::chat {

// Exactly one of the two is set. The error is a localisation key, except
// for the missing fields and the too long extension, which come localised
// with their values.
struct LinkPasteResult {
  std::optional<models::LinkPreset> preset;
  QString error;
};

// Never throws; a paste with several faults reports the first.
LinkPasteResult parseLinkPaste(const std::optional<QString>& text);

// The link lifetime a pasted value names: whole seconds as a number, or
// digits with an optional unit (s, m, h, d, y). None for any value that is
// not one of the lifetimes a link may have.
std::optional<models::Duration> pasteLifetime(const nlohmann::ordered_json& value);

}  // namespace velaro::app::chat
