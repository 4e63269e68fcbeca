#pragma once

#include <QStringList>
#include <optional>

#include "services/favorites/note_pack.h"

namespace velaro::app {

// The note last opened from a profile feed or a chat, held for the page of
// its key that the home makes next: ("feed-note", friend SID, note id) or
// ("received-note", message id).
class OpenedFeedNote {
 public:
  void hold(QStringList key, favorites::UnpackedNote note) {
    key_ = std::move(key);
    note_ = std::move(note);
  }
  const favorites::UnpackedNote* find(const QStringList& key) const {
    return note_ && key == key_ ? &*note_ : nullptr;
  }

 private:
  QStringList key_;
  std::optional<favorites::UnpackedNote> note_;
};

}  // namespace velaro::app
