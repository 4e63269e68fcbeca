#pragma once

#include <QList>

#include "models/note_doc.h"

// An undo or redo step kept as the blocks it changed, so that a step costs
// what it changed and never a copy of the whole note.
namespace velaro::app::notes {

// Putting `blocks` in place of the `count` blocks at `at` gives back the
// list as it was on the other side of the step.
struct NoteBlockPatch {
  qsizetype at = 0;
  qsizetype count = 0;
  QList<models::NoteBlock> blocks;
};

// Applies the patch to the list; the patch that takes the change back.
NoteBlockPatch applyPatch(QList<models::NoteBlock>& list, NoteBlockPatch patch);

}  // namespace velaro::app::notes
