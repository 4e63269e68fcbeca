#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "models/note_doc.h"
#include "notes/note_block_patch.h"
#include "runtime/clock.h"

// The blocks of one open note and their edits, with undo and redo of the
// edits' steps; a step keeps only the blocks it changed. No input, output or
// timers: the editor page calls the operations, listens, and saves what
// toDoc() gives. Offsets count UTF-16 code units of a block's text.
namespace velaro::app::notes {

using models::BoldSpan;
using models::NoteBlock;
using models::NoteBlockType;

// Where the caret goes after Backspace at a block's start.
struct CaretSpot {
  int block = 0;
  int offset = 0;
  bool operator==(const CaretSpot&) const = default;
};

class NoteEditorController {
 public:
  static constexpr qsizetype kMaxUndo = 100;
  // Typing in one block within this much of the previous keystroke is one undo step.
  static constexpr qint64 kTypingStepMs = 500;

  NoteEditorController(const models::NoteDoc& note, const Clock& clock);

  int listen(std::function<void()> listener);
  void unlisten(int id);

  const QList<NoteBlock>& blocks() const { return blocks_; }
  bool canUndo() const { return !undo_.isEmpty(); }
  bool canRedo() const { return !redo_.isEmpty(); }
  bool pendingBold() const { return pendingBold_; }
  models::NoteDoc toDoc() const;

  // The block's new text; its bold spans follow the edit.
  void updateText(int index, const QString& text);
  // Enter; the block that should take the caret.
  int splitAt(int index, int offset);
  // Backspace at the block's start.
  CaretSpot mergeWithPrevious(int index);
  // Bold on or off over [start, end); an empty range flips pendingBold.
  void toggleBold(int index, int start, int end);
  // The type, or a paragraph again when the block already has it.
  void setType(int index, NoteBlockType type);
  void toggleDone(int index);
  // The number in front of a numbered item.
  std::optional<int> olNumber(int index) const;
  // After the block at the index (clamped); an empty paragraph follows a last media block.
  void insertMedia(int index, NoteBlock media);
  void removeBlock(int index);
  void undo();
  void redo();

 private:
  // Records a step, or folds a keystroke into the typing step before it,
  // puts `with` in place of the `count` blocks at `at`, and notifies.
  void change(qsizetype at, qsizetype count, QList<NoteBlock> with,
              std::optional<int> typedBlock = std::nullopt);
  // Takes the last step of one list back and keeps its reverse on the other.
  void travel(QList<NoteBlockPatch>& from, QList<NoteBlockPatch>& to);
  void notify();

  const Clock& clock_;
  // Never shared with a document or a step, so an edit touches only its blocks.
  QList<NoteBlock> blocks_;
  QList<NoteBlockPatch> undo_;
  QList<NoteBlockPatch> redo_;
  bool pendingBold_ = false;
  std::optional<qint64> lastTypingMs_;
  std::optional<int> lastTypingBlock_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

// Spans sorted, each non-empty and apart from the one before.
QList<BoldSpan> normalizeSpans(QList<BoldSpan> spans);
// Whether every offset of [start, end) is bold.
bool spansCover(const QList<BoldSpan>& spans, std::int64_t start, std::int64_t end);
// The spans less [start, end), not normalised.
QList<BoldSpan> subtractSpan(const QList<BoldSpan>& spans, std::int64_t start, std::int64_t end);

}  // namespace velaro::app::notes
