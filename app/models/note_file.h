#pragma once

#include <QString>

#include "bindings/messaging_records.h"

// A note as it travels in a chat: a file of its own type whose name carries
// the title. Here, below the chat rules and the favorites, so that both can
// tell a note from another file.
namespace velaro::app::models {

inline constexpr char kNoteMime[] = "application/vnd.sorvani.note";

bool isNote(const MediaInfo& media);
// What a sent note is called: its file name without the ".snote".
QString noteTitle(const QString& fileName);

}  // namespace velaro::app::models
