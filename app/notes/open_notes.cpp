/*
 * Remembers open note sessions by weak pointers, so that they can all be closed in turn without
 * being kept alive by the list.
 */
#include "notes/open_notes.h"

#include <algorithm>

namespace velaro::app::notes {

void OpenNotes::add(const std::shared_ptr<NoteEditorSession>& session) {
  std::erase_if(sessions_, [](const std::weak_ptr<NoteEditorSession>& each) { return each.expired(); });
  sessions_.push_back(session);
}

QCoro::Task<void> OpenNotes::closeAll() {
  // Emptied first, so a session added while a close is awaited does not disturb the loop.
  std::vector<std::weak_ptr<NoteEditorSession>> sessions = std::exchange(sessions_, {});
  for (const std::weak_ptr<NoteEditorSession>& each : sessions) {
    if (std::shared_ptr<NoteEditorSession> session = each.lock()) co_await NoteEditorSession::close(std::move(session));
  }
}

}  // namespace velaro::app::notes
