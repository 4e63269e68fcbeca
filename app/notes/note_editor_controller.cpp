/*
 * Holds a note's blocks and turns each editing operation into a replacement of a few neighbouring
 * blocks. The operations work out the new blocks from the old and pass them to change(), which
 * applies them as a patch, records the reverse patch for undo, clears redo and calls the
 * listeners. Undo and redo apply the last patch of one list and put its reverse on the other. The
 * block list is never empty, and block indexes other than the one given to insertMedia() must be
 * valid, as they are not checked.
 */
#include "notes/note_editor_controller.h"

#include <algorithm>

namespace velaro::app::notes {
namespace {

bool noteHighSurrogateAt(const QString& text, qsizetype at) {
  return at >= 0 && at < text.size() && text[at].isHighSurrogate();
}

bool noteLowSurrogateAt(const QString& text, qsizetype at) {
  return at >= 0 && at < text.size() && text[at].isLowSurrogate();
}

// The unchanged prefix and suffix of an edit, never cutting a surrogate pair,
// so that a span made or moved by the edit starts and ends between characters.
std::pair<qsizetype, qsizetype> noteUnchangedEnds(const QString& before, const QString& after) {
  // From "abcd" to "abXd" the prefix is 2 and the suffix 1. The suffix may use only what the
  // prefix left, or repeated letters would count twice: "aa" to "aaa" gives 2 and 0.
  const qsizetype shorter = std::min(before.size(), after.size());
  qsizetype prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  // Two different emoji can share their high half, so the match may stop inside a pair; the shared
  // half then goes to the replaced part.
  if (prefix > 0 && noteHighSurrogateAt(before, prefix - 1)) --prefix;
  qsizetype suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  // The same at the other end: a suffix that begins with a low half gives that half up.
  if (suffix > 0 && noteLowSurrogateAt(before, before.size() - suffix)) --suffix;
  return {prefix, suffix};
}

NoteBlock noteEmptyParagraph() { return NoteBlock::textBlock(NoteBlockType::p, {}); }

// Lists of their own: a list shared with the document would make the first
// edit copy every block.
QList<NoteBlock> noteOwnCopy(const QList<NoteBlock>& blocks) { return {blocks.cbegin(), blocks.cend()}; }

}  // namespace

QList<BoldSpan> normalizeSpans(QList<BoldSpan> spans) {
  spans.removeIf([](const BoldSpan& span) { return span.start >= span.end; });
  // Joining compares a span only with the last one joined, which is enough once the starts are in
  // order.
  std::ranges::sort(spans, {}, &BoldSpan::start);
  QList<BoldSpan> joined;
  for (const BoldSpan& span : spans) {
    // Touching spans join as well as overlapping ones: [0,3) and [3,5) become [0,5).
    if (!joined.isEmpty() && span.start <= joined.last().end) {
      joined.last().end = std::max(joined.last().end, span.end);
    } else {
      joined.append(span);
    }
  }
  return joined;
}

bool spansCover(const QList<BoldSpan>& spans, std::int64_t start, std::int64_t end) {
  std::int64_t reached = start;
  for (const BoldSpan& span : normalizeSpans(spans)) {
    // Coverage moves on only through a span that holds the offset reached so far. For [1,5) over
    // [0,2) and [3,5) it stops at 2, so the answer is false.
    if (span.start <= reached && reached < span.end) reached = span.end;
    if (reached >= end) return true;
  }
  return false;
}

// A span around the range leaves two pieces: [0,10) less [3,5) gives [0,3) and [5,10). One inside
// the range leaves nothing.
QList<BoldSpan> subtractSpan(const QList<BoldSpan>& spans, std::int64_t start, std::int64_t end) {
  QList<BoldSpan> left;
  for (const BoldSpan& span : spans) {
    if (span.start < start) left.append({span.start, std::min(span.end, start)});
    if (span.end > end) left.append({std::max(span.start, end), span.end});
  }
  return left;
}

NoteEditorController::NoteEditorController(const models::NoteDoc& note, const Clock& clock)
    : clock_(clock), blocks_(noteOwnCopy(note.blocks)) {
  if (blocks_.isEmpty()) blocks_.append(noteEmptyParagraph());
}

models::NoteDoc NoteEditorController::toDoc() const {
  return models::NoteDoc{.v = 1, .blocks = noteOwnCopy(blocks_)};
}

int NoteEditorController::listen(std::function<void()> listener) {
  // Ids only count up, so a late unlisten() with an old id cannot remove a newer listener.
  listeners_.emplace(nextListener_, std::move(listener));
  return nextListener_++;
}

void NoteEditorController::unlisten(int id) { listeners_.erase(id); }

void NoteEditorController::notify() {
  // A listener may stop listening while it is called.
  const std::map<int, std::function<void()>> called = listeners_;
  for (const auto& [id, listener] : called) {
    // Looked up in the live map, so a listener removed by one called before it is skipped; one
    // added during the round waits for the next change.
    if (listeners_.contains(id)) listener();
  }
}

void NoteEditorController::change(qsizetype at, qsizetype count, QList<NoteBlock> with,
                                  std::optional<int> typedBlock) {
  const qint64 now = clock_.nowMs();
  // The gap is measured from the previous keystroke, not from the start of the run: keys at 0, 400
  // and 800 ms in one block make one step, while a gap of 500 ms starts another.
  const bool folded = typedBlock && lastTypingMs_ && lastTypingBlock_ == typedBlock &&
                      now - *lastTypingMs_ < kTypingStepMs && !undo_.isEmpty();
  NoteBlockPatch back = applyPatch(blocks_, {.at = at, .count = count, .blocks = std::move(with)});
  // A folded keystroke replaces the one block that the step before already
  // puts back as it was before the run, and nothing else changed since.
  if (!folded) {
    undo_.append(std::move(back));
    if (undo_.size() > kMaxUndo) undo_.removeFirst();
  }
  // Redo patches hold positions in the list as it was before this edit, so they no longer fit.
  redo_.clear();
  if (typedBlock) {
    lastTypingMs_ = now;
    lastTypingBlock_ = typedBlock;
  } else {
    lastTypingMs_.reset();
    lastTypingBlock_.reset();
  }
  notify();
}

void NoteEditorController::updateText(int index, const QString& text) {
  const NoteBlock& block = blocks_[index];
  const QString& before = block.text;
  // Passing the same text again must not reach change(), which would clear redo and start an
  // autosave through the listeners.
  if (text == before) return;
  const auto [prefix, suffix] = noteUnchangedEnds(before, text);
  const qsizetype replacedEnd = before.size() - suffix;
  const qsizetype grown = text.size() - before.size();
  // Offsets inside the replaced part fall back to its start, and later ones shift by the growth.
  // Typing one letter after "ab" with bold [0,2) has prefix 2 and growth 1, so the end moves to 3
  // and the new letter is bold too.
  const auto moved = [&](std::int64_t at) -> std::int64_t {
    if (at < prefix) return at;
    if (at < replacedEnd) return prefix;
    return at + grown;
  };
  QList<BoldSpan> spans;
  for (const BoldSpan& span : block.bold) spans.append({moved(span.start), moved(span.end)});
  // Only text put in by the edit takes the pending bold; a plain deletion has none. The flag stays
  // on for the keystrokes that follow.
  if (pendingBold_ && text.size() - suffix - prefix > 0) spans.append({prefix, text.size() - suffix});
  // A copy, since block and before refer into blocks_ and change() moves that block away; neither
  // may be read after the call.
  NoteBlock changed = block;
  changed.text = text;
  changed.bold = normalizeSpans(std::move(spans));
  change(index, 1, {std::move(changed)}, index);
}

int NoteEditorController::splitAt(int index, int offset) {
  const NoteBlock& block = blocks_[index];
  // Enter in an empty list item leaves the list: the item turns into a paragraph in place and no
  // block is added.
  if (block.t != NoteBlockType::p && block.text.isEmpty()) {
    NoteBlock paragraph = block;
    paragraph.t = NoteBlockType::p;
    change(index, 1, {std::move(paragraph)});
    return index;
  }
  QList<BoldSpan> first;
  QList<BoldSpan> second;
  for (const BoldSpan& span : block.bold) {
    if (span.start < offset) first.append({span.start, std::min<std::int64_t>(span.end, offset)});
    // The second half counts from the split: bold [2,6) split at 4 gives [2,4) in the head and
    // [0,2) in the tail.
    if (span.end > offset) second.append({std::max<std::int64_t>(span.start, offset) - offset, span.end - offset});
  }
  NoteBlock head = block;
  head.text = block.text.left(offset);
  head.bold = normalizeSpans(std::move(first));
  // The head is a copy with all the block's other fields, while the tail takes over only type,
  // text and bold.
  NoteBlock tail = NoteBlock::textBlock(block.t, block.text.mid(offset), normalizeSpans(std::move(second)));
  change(index, 1, {std::move(head), std::move(tail)});
  return index + 1;
}

CaretSpot NoteEditorController::mergeWithPrevious(int index) {
  const NoteBlock& block = blocks_[index];
  // The first Backspace only takes the block's type away; the next one, now on a paragraph, joins
  // it to the block above.
  if (block.t != NoteBlockType::p) {
    NoteBlock paragraph = block;
    paragraph.t = NoteBlockType::p;
    change(index, 1, {std::move(paragraph)});
    return {index, 0};
  }
  if (index == 0) return {0, 0};
  const NoteBlock& above = blocks_[index - 1];
  // Text cannot join a media block, so only an empty paragraph is removed; one with text stays,
  // and no step is recorded.
  if (above.isMedia()) {
    if (block.text.isEmpty()) change(index, 1, {});
    return {index - 1, 0};
  }
  // The old end of the text above is both the caret's place and the shift for the lower block's
  // bold: after "abc", [0,2) becomes [3,5).
  const int joint = static_cast<int>(above.text.size());
  NoteBlock joined = above;
  joined.text = above.text + block.text;
  for (const BoldSpan& span : block.bold) joined.bold.append({span.start + joint, span.end + joint});
  joined.bold = normalizeSpans(std::move(joined.bold));
  change(index - 1, 2, {std::move(joined)});
  return {index - 1, joint};
}

void NoteEditorController::toggleBold(int index, int start, int end) {
  // Flipping the flag changes no block, so it makes no undo step, but listeners are still told.
  if (start >= end) {
    pendingBold_ = !pendingBold_;
    notify();
    return;
  }
  NoteBlock block = blocks_[index];
  QList<BoldSpan> spans = block.bold;
  // A range that is only partly bold becomes bold throughout; it takes a fully bold one to turn
  // bold off.
  if (spansCover(spans, start, end)) {
    spans = subtractSpan(spans, start, end);
  } else {
    spans.append({start, end});
  }
  block.bold = normalizeSpans(std::move(spans));
  change(index, 1, {std::move(block)});
}

void NoteEditorController::setType(int index, NoteBlockType type) {
  if (blocks_[index].isMedia()) return;
  NoteBlock block = blocks_[index];
  block.t = block.t == type ? NoteBlockType::p : type;
  block.done = false;
  change(index, 1, {std::move(block)});
}

void NoteEditorController::toggleDone(int index) {
  NoteBlock block = blocks_[index];
  block.done = !block.done;
  change(index, 1, {std::move(block)});
}

std::optional<int> NoteEditorController::olNumber(int index) const {
  if (blocks_[index].t != NoteBlockType::ol) return std::nullopt;
  int number = 1;
  // Counts the unbroken run of numbered blocks above, so a block of any other type starts the
  // numbering again at 1.
  for (int before = index - 1; before >= 0 && blocks_[before].t == NoteBlockType::ol; --before) ++number;
  return number;
}

void NoteEditorController::insertMedia(int index, NoteBlock media) {
  // An index of -1 puts the media before the first block; one past the end puts it after the last.
  const qsizetype after = std::clamp<qsizetype>(index, -1, blocks_.size() - 1);
  QList<NoteBlock> inserted{std::move(media)};
  if (after + 1 == blocks_.size()) inserted.append(noteEmptyParagraph());
  change(after + 1, 0, std::move(inserted));
}

void NoteEditorController::removeBlock(int index) {
  // Removing the only block leaves an empty paragraph in its place, so there is still a block to
  // type in.
  if (blocks_.size() == 1) {
    change(index, 1, {noteEmptyParagraph()});
  } else {
    change(index, 1, {});
  }
}

void NoteEditorController::travel(QList<NoteBlockPatch>& from, QList<NoteBlockPatch>& to) {
  if (from.isEmpty()) return;
  // Patches fit only in the reverse order of their making, so the newest goes first.
  to.append(applyPatch(blocks_, from.takeLast()));
  // Ends the typing run, so the next keystroke records its own step instead of folding into one
  // from before the undo.
  lastTypingMs_.reset();
  notify();
}

void NoteEditorController::undo() { travel(undo_, redo_); }

void NoteEditorController::redo() { travel(redo_, undo_); }

}  // namespace velaro::app::notes
