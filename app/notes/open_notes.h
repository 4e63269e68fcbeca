#pragma once

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "notes/note_editor_session.h"

// The notes open on some page, so that quitting can give each its last save
// while the favorites are still there: a page's own close comes too late,
// when the window's items go after the state has closed.
namespace velaro::app::notes {

class OpenNotes {
 public:
  void add(const std::shared_ptr<NoteEditorSession>& session);
  // Closes every note still open, one after another.
  QCoro::Task<void> closeAll();

 private:
  std::vector<std::weak_ptr<NoteEditorSession>> sessions_;
};

}  // namespace velaro::app::notes
