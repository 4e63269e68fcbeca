/*
 * Drives the note editor's controller through typing, splitting, merging, bold, block types, media
 * and undo, and compares the resulting blocks. Tests call open to get a fresh controller on given
 * blocks, apply edits and then read blocks, canUndo or the caret returned. The fixture counts
 * notifications and owns a virtual clock, so the grouping of keystrokes into undo steps is tested
 * without waiting. Most checks come as tables, and many also undo the edit to see that it was a
 * single step.
 */
#include "notes/note_editor_controller.h"

#include <gtest/gtest.h>

#include "runtime/virtual_clock.h"

namespace velaro::app::notes {
namespace VELARO_FILE_SCOPE {

using Type = NoteBlockType;
using Spans = QList<BoldSpan>;

// Bold spans are half open and relative to the block's text: {0, 3} covers all of "abc".
NoteBlock text(Type type, const QString& words, Spans bold = {}, bool done = false) {
  return NoteBlock::textBlock(type, words, std::move(bold), done);
}
NoteBlock para(const QString& words, Spans bold = {}) { return text(Type::p, words, std::move(bold)); }
NoteBlock image(const QString& file = QStringLiteral("img-1")) { return NoteBlock::image(file, 4, 3, {}); }
NoteBlock voice() { return NoteBlock::audio(1500, QStringLiteral("voice-1")); }

QList<Type> typesOf(const QList<NoteBlock>& blocks) {
  QList<Type> types;
  for (const NoteBlock& block : blocks) types.append(block.t);
  return types;
}

class NoteEditorControllerTest : public ::testing::Test {
 protected:
  // Replaces the controller, so a test can open several notes in turn; undo history does not carry
  // over. The listener is added after construction and the count starts at 0, so only later edits
  // are counted. The clock is not reset.
  NoteEditorController& open(QList<NoteBlock> blocks) {
    controller.emplace(models::NoteDoc{.v = 1, .blocks = std::move(blocks)}, clock);
    notified = 0;
    controller->listen([this] { ++notified; });
    return *controller;
  }
  // Declared before the controller, which is built on it, so the clock is destroyed after the
  // controller.
  VirtualClock clock;
  std::optional<NoteEditorController> controller;
  int notified = 0;
};

// The empty paragraph is added while opening and is not an edit, so there is nothing to undo; it
// does appear in the saved document.
TEST_F(NoteEditorControllerTest, ANoteWithoutBlocksStartsWithOneEmptyParagraph) {
  NoteEditorController& c = open({});
  EXPECT_EQ(c.blocks(), QList<NoteBlock>{para({})});
  EXPECT_FALSE(c.canUndo());
  EXPECT_FALSE(c.canRedo());
  EXPECT_EQ(c.toDoc(), (models::NoteDoc{.v = 1, .blocks = {para({})}}));
}

struct TypingCase {
  const char* name;
  QString before;
  Spans spans;
  QString after;
  bool pendingBold;
  Spans expected;
};

// The controller gets only the new text, so it must work out the edit from what the old and new
// texts share at both ends. "abcdef" to "abXYZef" shares "ab" and "ef", so "cd" became "XYZ" and
// the span {2, 4} grows to {2, 5}.
TEST_F(NoteEditorControllerTest, TypingMovesTheBoldSpansWithTheText) {
  // These two characters share their first UTF-16 unit and differ only in the second. A comparison
  // unit by unit would place the edit in the middle of a character.
  const QString grin = QString::fromUtf8("😀");
  const QString smile = QString::fromUtf8("😃");
  // In "ab" to "abb" the inserted b could be either one. Matching the prefix first places it at 2,
  // outside the span {0, 1}; matching the suffix first would place it at 1 and extend the span.
  const QList<TypingCase> cases{
      {"appended at a span's end extends it", "abc", {{0, 3}}, "abcd", false, {{0, 4}}},
      {"inserted at a span's start moves it", "abc", {{0, 3}}, "xabc", false, {{1, 4}}},
      {"the prefix is matched first", "ab", {{0, 1}}, "abb", false, {{0, 1}}},
      {"a span deleted whole goes", "abc", {{1, 2}}, "ac", false, {}},
      {"a deletion inside a span shrinks it", "abc", {{0, 3}}, "ac", false, {{0, 2}}},
      {"pending bold makes the insertion bold", "ab", {}, "abx", true, {{2, 3}}},
      {"pending bold adds nothing to a deletion", "ab", {}, "a", true, {}},
      {"a span replaced whole covers the replacement", "abcdef", {{2, 4}}, "abXYZef", false, {{2, 5}}},
      // A high surrogate shared with the neighbour stays with its character.
      {"an emoji typed before one of the same block", smile, {}, grin + smile, true, {{0, 2}}},
      {"an emoji typed after one of the same block", grin, {{0, 2}}, grin + smile, false, {{0, 4}}},
      {"a bold emoji deleted", "a" + grin + "b", {{1, 3}}, "ab", false, {}},
      {"an emoji replaced by its neighbour", grin, {{0, 2}}, smile, false, {{0, 2}}},
      {"an emoji before a bold emoji", "x" + smile, {{1, 3}}, "x" + grin + smile, false, {{3, 5}}},
  };
  for (const TypingCase& item : cases) {
    SCOPED_TRACE(item.name);
    NoteEditorController& c = open({para(item.before, item.spans)});
    // An empty range only sets the pending state, which has to happen before the text arrives.
    if (item.pendingBold) c.toggleBold(0, 0, 0);
    c.updateText(0, item.after);
    EXPECT_EQ(c.blocks()[0].text, item.after);
    EXPECT_EQ(c.blocks()[0].bold, item.expected);
    // No span may begin on the second half of a surrogate pair or end after the first half, or
    // half a character would be bold.
    for (const BoldSpan& span : c.blocks()[0].bold) {
      EXPECT_FALSE(item.after[span.start].isLowSurrogate()) << span.start;
      EXPECT_FALSE(item.after[span.end - 1].isHighSurrogate()) << span.end;
    }
  }
}

// Neither a notification nor a step may come from it, or undo would seem to do nothing.
TEST_F(NoteEditorControllerTest, TheSameTextIsNoChange) {
  NoteEditorController& c = open({para("abc")});
  c.updateText(0, "abc");
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(c.canUndo());
}

// The pause is measured from the previous keystroke, not from the start of the run.
struct Keystroke {
  qint64 afterMs;
  int block;
};

struct StepCase {
  const char* name;
  QList<Keystroke> keys;
  int steps;
};

// The pause that ends a step is 500 ms: 499 still joins, 500 does not. Only the gap counts, so
// four gaps of 450 ms make one step although they last 1800 ms in all. Changing the block ends a
// step whatever the gap.
TEST_F(NoteEditorControllerTest, KeystrokesInOneBlockInQuickSuccessionAreOneStep) {
  const QList<StepCase> cases{
      {"three keystrokes 100 ms apart", {{0, 0}, {100, 0}, {100, 0}}, 1},
      {"a run of any length without a pause", {{0, 0}, {450, 0}, {450, 0}, {450, 0}, {450, 0}}, 1},
      {"two keystrokes 500 ms apart", {{0, 0}, {500, 0}}, 2},
      {"two keystrokes 499 ms apart", {{0, 0}, {499, 0}}, 1},
      {"alternating blocks", {{0, 0}, {100, 1}, {100, 0}, {100, 1}}, 4},
  };
  for (const StepCase& item : cases) {
    SCOPED_TRACE(item.name);
    NoteEditorController& c = open({para({}), para({})});
    for (const Keystroke& key : item.keys) {
      clock.advance(key.afterMs);
      // Adds a letter each time, since an unchanged text would not count as a keystroke.
      c.updateText(key.block, c.blocks()[key.block].text + "x");
    }
    // Undoing until nothing is left counts the steps and must also end at the two empty
    // paragraphs.
    int steps = 0;
    for (; c.canUndo(); ++steps) c.undo();
    EXPECT_EQ(steps, item.steps);
    EXPECT_EQ(c.blocks(), (QList<NoteBlock>{para({}), para({})}));
  }
}

// "a" and "ab" are 600 ms apart and so two steps. "ax" follows only 200 ms after "ab", but the
// undo between them must end the run. If it joined the earlier typing, no new step would exist and
// the last undo would give an empty text, not "a".
TEST_F(NoteEditorControllerTest, AKeystrokeAfterAnUndoStartsANewStep) {
  NoteEditorController& c = open({para({})});
  c.updateText(0, "a");
  clock.advance(600);
  c.updateText(0, "ab");
  clock.advance(100);
  c.undo();
  clock.advance(100);
  c.updateText(0, "ax");
  c.undo();
  EXPECT_EQ(c.blocks()[0].text, "a");
}

// 101 toggles overfill the history by one, so the oldest step is dropped. After 100 undos the
// block is back to its state after the first toggle, which is done, and not to its original state.
TEST_F(NoteEditorControllerTest, UndoKeepsTheLastHundredSteps) {
  NoteEditorController& c = open({para({})});
  for (int step = 1; step <= 101; ++step) c.toggleDone(0);
  const NoteBlock afterFirstStep = text(Type::p, {}, {}, true);
  int undone = 0;
  for (; c.canUndo(); ++undone) c.undo();
  EXPECT_EQ(undone, 100);
  EXPECT_EQ(c.blocks()[0], afterFirstStep);

  int redone = 0;
  for (; c.canRedo(); ++redone) c.redo();
  EXPECT_EQ(redone, 100);
  // One undo leaves a step to redo; the edit after it must discard that step, as it no longer fits
  // the text.
  c.undo();
  c.updateText(0, "new");
  EXPECT_FALSE(c.canRedo());
}

// The expected blocks leave out the image that the test puts in front, while caretBlock is an
// index into the whole note.
struct SplitCase {
  const char* name;
  NoteBlock block;
  int offset;
  QList<NoteBlock> expected;
  int caretBlock;
};

// A span across the split is cut and its second part counted from the new block's start: "hello"
// with {1, 4} split at 2 gives "he" with {1, 2} and "llo" with {0, 2}. Enter on an empty list item
// adds no block but turns the item into a paragraph, so the caret stays in block 1.
TEST_F(NoteEditorControllerTest, EnterSplitsTheBlockAndEndsAnEmptyList) {
  const QList<SplitCase> cases{
      {"spans go to both halves", para("hello", {{1, 4}}), 2, {para("he", {{1, 2}}), para("llo", {{0, 2}})}, 2},
      {"a span ending at the split stays", para("abcd", {{0, 2}}), 2, {para("ab", {{0, 2}}), para("cd")}, 2},
      {"a span starting at the split moves", para("abcd", {{2, 4}}), 2, {para("ab"), para("cd", {{0, 2}})}, 2},
      {"a done to-do continues undone",
       text(Type::todo, "buy", {}, true),
       3,
       {text(Type::todo, "buy", {}, true), text(Type::todo, {})},
       2},
      {"a numbered item continues the list", text(Type::ol, "ab"), 1, {text(Type::ol, "a"), text(Type::ol, "b")}, 2},
      {"an empty to-do ends the list", text(Type::todo, {}), 0, {para({})}, 1},
      {"an empty bulleted item ends the list", text(Type::ul, {}), 0, {para({})}, 1},
      {"an empty paragraph adds one", para({}), 0, {para({}), para({})}, 2},
  };
  for (const SplitCase& item : cases) {
    SCOPED_TRACE(item.name);
    // The image moves the split block to index 1, so an index wrongly taken from 0 would show.
    NoteEditorController& c = open({image(), item.block});
    EXPECT_EQ(c.splitAt(1, item.offset), item.caretBlock);
    EXPECT_EQ(c.blocks().mid(1), item.expected);
    // One undo must restore the block, so cutting the text and adding the second block form one
    // step.
    c.undo();
    EXPECT_EQ(c.blocks()[1], item.block);
  }
}

struct MergeCase {
  const char* name;
  QList<NoteBlock> blocks;
  int index;
  QList<NoteBlock> expected;
  CaretSpot caret;
  bool changes;
};

// Spans of the lower block move by the length of the upper text: {0, 1} in "cd" becomes {2, 3}
// after "ab" and joins {0, 2} to {0, 3}. The caret lands on the joint at offset 2. A list item
// first loses its type and merges only on a later call. Below media there is no text to merge
// into, so an empty paragraph is removed and one with text stays.
TEST_F(NoteEditorControllerTest, BackspaceAtABlocksStartMergesOrEndsTheList) {
  const QList<MergeCase> cases{
      {"bold runs at the joint join",
       {para("ab", {{0, 2}}), para("cd", {{0, 1}})},
       1,
       {para("abcd", {{0, 3}})},
       {0, 2},
       true},
      {"the block above keeps its type",
       {text(Type::todo, "ab", {}, true), para("cd")},
       1,
       {text(Type::todo, "abcd", {}, true)},
       {0, 2},
       true},
      {"the first paragraph stays", {para("ab")}, 0, {para("ab")}, {0, 0}, false},
      {"a list item becomes a paragraph first", {text(Type::ul, "ab")}, 0, {para("ab")}, {0, 0}, true},
      {"an empty paragraph below an image goes", {image(), para({})}, 1, {image()}, {0, 0}, true},
      {"text below a voice clip stays", {voice(), para("ab")}, 1, {voice(), para("ab")}, {0, 0}, false},
  };
  for (const MergeCase& item : cases) {
    SCOPED_TRACE(item.name);
    NoteEditorController& c = open(item.blocks);
    EXPECT_EQ(c.mergeWithPrevious(item.index), item.caret);
    EXPECT_EQ(c.blocks(), item.expected);
    // A call that changes nothing must leave no step and send no notification.
    EXPECT_EQ(c.canUndo(), item.changes);
    EXPECT_EQ(notified, item.changes ? 1 : 0);
  }
}

struct BoldCase {
  const char* name;
  Spans spans;
  int start;
  int end;
  Spans expected;
};

// A range is cleared only if all of it is bold; otherwise all of it becomes bold. With {0, 2} and
// the range 1 to 4, positions 2 and 3 are plain, so the result is {0, 4}. Touching spans {0, 2}
// and {2, 4} count as one, so the range 0 to 4 is cleared.
TEST_F(NoteEditorControllerTest, BoldCoversARangeOrTakesItAway) {
  const QList<BoldCase> cases{
      {"a half bold range becomes bold", {{0, 2}}, 1, 4, {{0, 4}}},
      {"a range inside a span splits it", {{0, 6}}, 2, 4, {{0, 2}, {4, 6}}},
      {"a range over two touching spans is bold", {{0, 2}, {2, 4}}, 0, 4, {}},
      {"a range over a gap fills it", {{0, 2}, {3, 5}}, 1, 4, {{0, 5}}},
      {"a range equal to a span removes it", {{1, 3}}, 1, 3, {}},
  };
  for (const BoldCase& item : cases) {
    SCOPED_TRACE(item.name);
    NoteEditorController& c = open({para("abcdef", item.spans)});
    c.toggleBold(0, item.start, item.end);
    EXPECT_EQ(c.blocks()[0].bold, item.expected);
    EXPECT_TRUE(c.canUndo());
  }
}

TEST_F(NoteEditorControllerTest, BoldOnAnEmptySelectionFlipsPendingBoldWithoutAStep) {
  NoteEditorController& c = open({para("ab"), para("cd")});
  c.toggleBold(0, 1, 1);
  EXPECT_TRUE(c.pendingBold());
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(c.canUndo());
  // It is not tied to a block.
  c.updateText(1, "cdx");
  EXPECT_EQ(c.blocks()[1].bold, (Spans{{2, 3}}));
  // Pending bold outlasts the typing above, so this second toggle switches it off.
  c.toggleBold(1, 0, 0);
  EXPECT_FALSE(c.pendingBold());
}

// Choosing the type a block already has makes it a paragraph. A change of type keeps the bold
// spans but clears done, as the second row shows. Media ignore the call and leave no step.
TEST_F(NoteEditorControllerTest, SettingATypeTogglesBackToAParagraphAndClearsDone) {
  const struct {
    NoteBlock block;
    Type type;
    NoteBlock expected;
  } cases[] = {
      {text(Type::ul, "a"), Type::ul, para("a")},
      {text(Type::todo, "a", {{0, 1}}, true), Type::ol, text(Type::ol, "a", {{0, 1}})},
      {para("a"), Type::todo, text(Type::todo, "a")},
      {image(), Type::ul, image()},
  };
  for (const auto& item : cases) {
    NoteEditorController& c = open({item.block});
    c.setType(0, item.type);
    EXPECT_EQ(c.blocks()[0], item.expected);
    EXPECT_EQ(c.canUndo(), !item.block.isMedia());
  }
}

TEST_F(NoteEditorControllerTest, ToDoItemsTickAndUntick) {
  NoteEditorController& c = open({text(Type::todo, "a")});
  c.toggleDone(0);
  EXPECT_TRUE(c.blocks()[0].done);
  c.toggleDone(0);
  EXPECT_FALSE(c.blocks()[0].done);
  // The clock has not moved between the two ticks, yet one undo takes back only the second: ticks
  // do not join the way keystrokes do.
  c.undo();
  EXPECT_TRUE(c.blocks()[0].done);
}

QList<std::optional<int>> numbersOf(const NoteEditorController& c) {
  QList<std::optional<int>> numbers;
  for (int i = 0; i < c.blocks().size(); ++i) numbers.append(c.olNumber(i));
  return numbers;
}

TEST_F(NoteEditorControllerTest, NumberedItemsCountFromTheLastBreak) {
  using N = QList<std::optional<int>>;
  NoteEditorController& c = open({text(Type::ol, "a"), text(Type::ol, "b"), para({}), text(Type::ol, "c")});
  EXPECT_EQ(numbersOf(c), (N{1, 2, std::nullopt, 1}));

  // The first call on a list item only makes it a paragraph, which breaks the list, so "c" starts
  // again at 1.
  open({text(Type::ol, "a"), text(Type::ol, "b"), text(Type::ol, "c")}).mergeWithPrevious(1);
  EXPECT_EQ(numbersOf(*controller), (N{1, std::nullopt, 1}));

  // The new item takes number 2 and the one below moves to 3, so numbers follow from the blocks'
  // positions.
  open({text(Type::ol, "ab"), text(Type::ol, "c")}).splitAt(0, 1);
  EXPECT_EQ(numbersOf(*controller), (N{1, 2, 3}));
}

struct MediaCase {
  const char* name;
  int index;
  QList<Type> expected;
};

// The index names the block to insert after. Anything below 0 means before the first block, and
// anything past the end means after the last. Media that would end the note get an empty paragraph
// below them, so there is still a place to type.
TEST_F(NoteEditorControllerTest, MediaGoAfterTheClampedBlockAndNeverEndTheNote) {
  const QList<MediaCase> cases{
      {"after the last block", 1, {Type::ul, Type::todo, Type::img, Type::p}},
      {"in the middle", 0, {Type::ul, Type::img, Type::todo}},
      {"below the start", -5, {Type::img, Type::ul, Type::todo}},
      {"at the start", -1, {Type::img, Type::ul, Type::todo}},
      {"at the length", 2, {Type::ul, Type::todo, Type::img, Type::p}},
      {"beyond the length", 9, {Type::ul, Type::todo, Type::img, Type::p}},
  };
  for (const MediaCase& item : cases) {
    SCOPED_TRACE(item.name);
    NoteEditorController& c = open({text(Type::ul, "a"), text(Type::todo, "b")});
    c.insertMedia(item.index, image());
    EXPECT_EQ(typesOf(c.blocks()), item.expected);
    // The added paragraph belongs to the same change and must not cause a second notification.
    EXPECT_EQ(notified, 1);
  }
}

TEST_F(NoteEditorControllerTest, RemovingTheOnlyBlockLeavesAnEmptyParagraph) {
  NoteEditorController& c = open({image()});
  c.removeBlock(0);
  EXPECT_EQ(c.blocks(), QList<NoteBlock>{para({})});
  // The empty paragraph is part of the removal, so one undo takes it away and brings the image
  // back.
  c.undo();
  EXPECT_EQ(c.blocks(), QList<NoteBlock>{image()});
}

TEST_F(NoteEditorControllerTest, AListenerThatLeavesIsNotCalledAgain) {
  NoteEditorController& c = open({para({})});
  int heard = 0;
  // The callback reads id by reference, because the value is known only after listen returns.
  int id = -1;
  id = c.listen([&] {
    ++heard;
    c.unlisten(id);
  });
  c.toggleDone(0);
  c.toggleDone(0);
  EXPECT_EQ(heard, 1);
  // The fixture's own listener hears both changes, so removing a listener during a notification
  // must not cause another to be skipped.
  EXPECT_EQ(notified, 2);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::notes
