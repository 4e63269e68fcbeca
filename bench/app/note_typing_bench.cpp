// Typing into a note of 5,000 blocks: one keystroke's model update (the
// text, the bold spans, the undo step), in the middle of the note, with
// keystrokes folded into one step, with a step each, and with a step each
// right after an autosave took the document. Goal: under 8 ms.
#include <benchmark/benchmark.h>

#include "bench_note.h"
#include "notes/note_editor_controller.h"
#include "runtime/virtual_clock.h"

namespace {

using velaro::app::VirtualClock;
using velaro::app::notes::NoteEditorController;

void typeInto(benchmark::State& state, qint64 gapMs, bool saved = false) {
  VirtualClock clock;
  NoteEditorController controller(velaro::app::benchNoteOfBlocks(5000), clock);
  const int block = 2500;
  QString text = controller.blocks()[block].text;
  velaro::app::models::NoteDoc lastSave;
  for (auto _ : state) {
    if (saved) {
      // The favorite keeps the saved document while the user types on.
      state.PauseTiming();
      lastSave = controller.toDoc();
      state.ResumeTiming();
    }
    text.insert(3, u'字');
    clock.setNow(clock.nowMs() + gapMs);
    controller.updateText(block, text);
    benchmark::DoNotOptimize(controller.blocks()[block]);
  }
}

// Keystrokes 100 ms apart: one undo step for the run.
void BM_NoteKeystrokeInARun(benchmark::State& state) { typeInto(state, 100); }
// Keystrokes 600 ms apart: each records an undo step.
void BM_NoteKeystrokeAfterAPause(benchmark::State& state) { typeInto(state, 600); }
// The same, each keystroke after a save.
void BM_NoteKeystrokeAfterASave(benchmark::State& state) { typeInto(state, 900, true); }

BENCHMARK(BM_NoteKeystrokeInARun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoteKeystrokeAfterAPause)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NoteKeystrokeAfterASave)->Unit(benchmark::kMicrosecond);

}  // namespace
