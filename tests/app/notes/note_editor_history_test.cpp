// The undo history keeps only the blocks a step changed; these check that
// every undo and redo still gives back exactly the whole note it left,
// after splits, merges, bold changes, media and edits made after an undo.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

#include "notes/note_editor_controller.h"
#include "runtime/virtual_clock.h"

namespace velaro::app::notes {
namespace VELARO_FILE_SCOPE {

using Type = NoteBlockType;
using Blocks = QList<NoteBlock>;
using Edit = std::function<void(NoteEditorController&)>;

NoteBlock para(const QString& words, QList<BoldSpan> bold = {}) {
  return NoteBlock::textBlock(Type::p, words, std::move(bold));
}
NoteBlock image(const QString& file) { return NoteBlock::image(file, 4, 3, {}); }

// Longer than the gap within which text changes to one block fold into a single undo step. The
// typing-run test below moves the clock 100 ms between changes, and those do fold.
constexpr qint64 kPause = 600;

// A starting note and the edits made to it. The test undoes once per recorded state, so an edit
// that added no step, or two, would put every later comparison out of line.
struct HistoryCase {
  const char* name;
  Blocks start;
  QList<Edit> edits;  // each one undo step
};

// Records the blocks after each edit, then walks that list backwards with undo and forwards with
// redo. Comparing whole block lists also catches damage to blocks that the step itself did not
// touch.
TEST(NoteEditorHistoryTest, EveryUndoAndRedoGivesBackTheWholeNote) {
  const QString grin = QString::fromUtf8("😀");
  const QList<HistoryCase> cases{
      {"split, type into both halves, merge back",
       {para("hello world", {{0, 5}})},
       {[](auto& c) { c.splitAt(0, 6); }, [](auto& c) { c.updateText(1, "wide world"); },
        [](auto& c) { c.updateText(0, "hello, "); }, [](auto& c) { c.mergeWithPrevious(1); }}},
      {"bold spans split, joined and taken away",
       {para("ab", {{0, 2}}), para("cd", {{0, 1}})},
       {[](auto& c) { c.mergeWithPrevious(1); }, [](auto& c) { c.toggleBold(0, 1, 3); },
        [](auto& c) { c.splitAt(0, 2); }, [](auto& c) { c.toggleBold(1, 0, 2); }}},
      {"pending bold over a surrogate pair",
       {para("ab")},
       {[grin](auto& c) {
          // An empty range only flips the bold that waits for the next typed text and makes no
          // undo step, so this call and the typing after it stay one step.
          c.toggleBold(0, 0, 0);
          // Offsets count UTF-16 units, of which the emoji takes two. The text is four units long,
          // and the split at 3 in the next edit falls between the emoji and the b.
          c.updateText(0, "a" + grin + "b");
        },
        [](auto& c) { c.splitAt(0, 3); }, [](auto& c) { c.mergeWithPrevious(1); }}},
      {"media in and out around list items",
       {NoteBlock::textBlock(Type::ol, "one"), NoteBlock::textBlock(Type::ol, "two")},
       {[](auto& c) { c.insertMedia(0, image("img-1")); }, [](auto& c) { c.insertMedia(9, image("img-2")); },
        [](auto& c) { c.setType(2, Type::todo); }, [](auto& c) { c.toggleDone(2); },
        [](auto& c) { c.removeBlock(1); }, [](auto& c) { c.mergeWithPrevious(3); }}},
      {"the only block removed, then written again",
       {image("img-1")},
       {[](auto& c) { c.removeBlock(0); }, [](auto& c) { c.updateText(0, "x"); },
        [](auto& c) { c.splitAt(0, 0); }}},
  };
  for (const HistoryCase& item : cases) {
    SCOPED_TRACE(item.name);
    VirtualClock clock;
    NoteEditorController c(models::NoteDoc{.v = 1, .blocks = item.start}, clock);
    // The first state is read from the controller rather than from item.start, so the last undo is
    // held to what the controller really opened with.
    QList<Blocks> states{c.blocks()};
    for (const Edit& edit : item.edits) {
      // Without the pause, two text changes in a row could fold, and there would be fewer steps
      // than recorded states.
      clock.advance(kPause);
      edit(c);
      states.append(c.blocks());
    }
    // The last state is the one on screen, so the walk starts one before it: four edits give five
    // states, and the undos visit 3, 2, 1 and 0.
    for (qsizetype at = states.size() - 2; at >= 0; --at) {
      c.undo();
      EXPECT_EQ(c.blocks(), states[at]) << "undo to state " << at;
    }
    EXPECT_FALSE(c.canUndo());
    for (qsizetype at = 1; at < states.size(); ++at) {
      c.redo();
      EXPECT_EQ(c.blocks(), states[at]) << "redo to state " << at;
    }
    EXPECT_FALSE(c.canRedo());
  }
}

TEST(NoteEditorHistoryTest, AnEditAfterAnUndoLeavesTheEarlierStepsAlone) {
  VirtualClock clock;
  NoteEditorController c(models::NoteDoc{.v = 1, .blocks = {para("ab", {{0, 1}}), para("z")}}, clock);
  c.updateText(0, "abc");
  clock.advance(kPause);
  c.updateText(0, "abcd");
  clock.advance(kPause);
  c.splitAt(0, 1);
  // These two undos take back the split and then "abcd", leaving "abc". The clock stands still
  // from here on, yet the next text must form a step of its own, because its undo has to give
  // "abc" again.
  c.undo();
  c.undo();
  // The block that both undone steps changed, changed another way.
  c.updateText(0, "abcX");
  c.toggleBold(0, 0, 3);
  // A new edit ends the undone branch: "abcd" and the split can no longer be redone.
  EXPECT_FALSE(c.canRedo());
  c.undo();
  EXPECT_EQ(c.blocks(), (Blocks{para("abcX", {{0, 1}}), para("z")}));
  c.undo();
  EXPECT_EQ(c.blocks(), (Blocks{para("abc", {{0, 1}}), para("z")}));
  c.undo();
  EXPECT_EQ(c.blocks(), (Blocks{para("ab", {{0, 1}}), para("z")}));
  EXPECT_FALSE(c.canUndo());
}

TEST(NoteEditorHistoryTest, AFoldedTypingRunIsUndoneToTheTextBeforeIt) {
  VirtualClock clock;
  NoteEditorController c(models::NoteDoc{.v = 1, .blocks = {para("a"), para("b")}}, clock);
  c.toggleDone(1);
  // Read after the toggle, so the undo of the run is measured against the note just before its
  // first change and not against the note as it opened.
  const Blocks beforeRun = c.blocks();
  // Three changes 100 ms apart make one step. The last is no continuation of "axy", which shows
  // that a run may also take letters away; redo gives its final text, not one from the middle.
  for (const char* typed : {"ax", "axy", "ay"}) {
    clock.advance(100);
    c.updateText(0, typed);
  }
  c.undo();
  EXPECT_EQ(c.blocks(), beforeRun);
  c.redo();
  EXPECT_EQ(c.blocks()[0].text, "ay");
  c.undo();
  c.undo();
  EXPECT_EQ(c.blocks(), (Blocks{para("a"), para("b")}));
}

// The history it must match: a copy of the whole note for every step.
struct WholeCopies {
  Blocks current;
  QList<Blocks> undo;
  QList<Blocks> redo;

  void step(Blocks after) {
    undo.append(current);
    // The oldest copy goes first, so after kMaxUndo steps the opening note can no longer be
    // reached by undo.
    if (undo.size() > NoteEditorController::kMaxUndo) undo.removeFirst();
    redo.clear();
    current = std::move(after);
  }
  // Undo and redo are the same move with the two lists swapped. With nothing to take it leaves
  // everything as it was, which is also what the controller must do.
  static void travel(Blocks& current, QList<Blocks>& from, QList<Blocks>& to) {
    if (from.isEmpty()) return;
    to.append(current);
    current = from.takeLast();
  }
};

// A long random walk of edits, undos and redos, past the 100-step limit,
// against whole copies.
TEST(NoteEditorHistoryTest, ARandomWalkMatchesAHistoryOfWholeCopies) {
  // A fixed seed repeats the same walk on each run, so the move number in a failure's trace can be
  // reached again.
  std::mt19937 random(38);
  // Gives 0 to n - 1, and n must not be zero. Offsets therefore pass size + 1, which allows the
  // end of the text and an empty text; the block index relies on the note keeping at least one
  // block.
  const auto below = [&](qsizetype n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  VirtualClock clock;
  NoteEditorController c(models::NoteDoc{.v = 1, .blocks = {para("first"), para("second", {{0, 3}})}}, clock);
  int notified = 0;
  c.listen([&] { ++notified; });
  WholeCopies expected{.current = c.blocks(), .undo = {}, .redo = {}};
  const QList<QString> typed{QStringLiteral("x"), QString::fromUtf8("😀"), QStringLiteral("字")};
  for (int move = 0; move < 600; ++move) {
    SCOPED_TRACE(move);
    clock.advance(kPause);
    const int choice = below(10);
    if (choice == 0) {
      c.undo();
      WholeCopies::travel(expected.current, expected.undo, expected.redo);
    } else if (choice == 1) {
      c.redo();
      WholeCopies::travel(expected.current, expected.redo, expected.undo);
    } else {
      const int index = below(c.blocks().size());
      const NoteBlock& block = c.blocks()[index];
      const int offset = below(block.text.size() + 1);
      // A notification is how the walk learns that an edit changed something. One that changes
      // nothing must stay silent, and then no step is expected of the model either.
      const int heardBefore = notified;
      if (block.isMedia()) {
        if (choice < 5)
          c.removeBlock(index);
        else
          c.insertMedia(index, image(QStringLiteral("img-%1").arg(move)));
      } else if (choice == 2) {
        c.updateText(index, QString(block.text).insert(offset, typed[below(typed.size())]));
      } else if (choice == 3) {
        // Removes one UTF-16 unit, so it may leave half of an emoji's pair. At the very end of the
        // text it removes nothing, and the text handed over is the old one.
        c.updateText(index, QString(block.text).remove(offset, 1));
      } else if (choice == 4) {
        c.splitAt(index, offset);
      } else if (choice == 5) {
        c.mergeWithPrevious(index);
      } else if (choice == 6) {
        const int end = below(block.text.size() + 1);
        c.toggleBold(index, offset, end);
        if (offset >= end) notified = heardBefore;  // an empty range only flips pending bold
      } else if (choice == 7) {
        c.setType(index, std::array{Type::ul, Type::ol, Type::todo}[below(3)]);
      } else if (choice == 8) {
        c.toggleDone(index);
      } else {
        // With index 0 this passes -1, so the walk also tries a position before the first block.
        c.insertMedia(index - 1, image(QStringLiteral("img-%1").arg(move)));
      }
      if (notified > heardBefore) expected.step(c.blocks());
    }
    // Assertions stop the walk at the first difference, since all later moves would start from
    // notes that no longer agree.
    ASSERT_EQ(c.blocks(), expected.current);
    ASSERT_EQ(c.canUndo(), !expected.undo.isEmpty());
    ASSERT_EQ(c.canRedo(), !expected.redo.isEmpty());
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::notes
