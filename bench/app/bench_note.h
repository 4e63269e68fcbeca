#pragma once

#include "models/note_doc.h"

// The long note the typing benchmarks type into: numbered items, to-dos and
// paragraphs, each with a bold start.
namespace velaro::app {

inline models::NoteDoc benchNoteOfBlocks(int count) {
  using models::NoteBlock;
  using models::NoteBlockType;
  models::NoteDoc note;
  for (int i = 0; i < count; ++i) {
    const NoteBlockType type = i % 4 == 0 ? NoteBlockType::ol : i % 4 == 1 ? NoteBlockType::todo : NoteBlockType::p;
    note.blocks.append(NoteBlock::textBlock(type, QStringLiteral("第 %1 段：周末先去爬山，再去吃火锅").arg(i), {{0, 3}}));
  }
  return note;
}

}  // namespace velaro::app
