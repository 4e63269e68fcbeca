/*
 * Swaps a run of blocks in a list for a patch's blocks and returns the patch that reverses the
 * swap.
 */
#include "notes/note_block_patch.h"

#include <algorithm>

namespace velaro::app::notes {

NoteBlockPatch applyPatch(QList<models::NoteBlock>& list, NoteBlockPatch patch) {
  NoteBlockPatch back{.at = patch.at, .count = patch.blocks.size(), .blocks = {}};
  back.blocks.reserve(patch.count);
  for (qsizetype i = 0; i < patch.count; ++i) back.blocks.append(std::move(list[patch.at + i]));
  // With count 1 and two blocks, the first overwrites slot at and the second is inserted after it.
  const qsizetype kept = std::min(patch.count, patch.blocks.size());
  for (qsizetype i = 0; i < kept; ++i) list[patch.at + i] = std::move(patch.blocks[i]);
  if (patch.count > kept) list.remove(patch.at + kept, patch.count - kept);
  for (qsizetype i = kept; i < patch.blocks.size(); ++i)
    list.insert(patch.at + i, std::move(patch.blocks[i]));
  return back;
}

}  // namespace velaro::app::notes
