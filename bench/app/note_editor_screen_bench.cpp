// Typing into a note of 5,000 blocks in the desktop note editor: one
// keystroke in the middle of the note as the page's field reports it.
// - NoteEditorKeystroke: the editor's view model (the block's text, its
//   bold spans, the undo step and the rows the page reads).
// - NoteEditorKeystrokeDrawn: the same, then the page laid out and its
//   frame rendered offscreen with the software renderer, so the relayout of
//   the list is inside the time (the rendering too: an upper bound).
// Goal: each keystroke's model update and relayout under 8 ms.
#include <benchmark/benchmark.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "bench_note.h"
#include "notes/note_drafts.h"
#include "notes/open_notes.h"
#include "offline_bench_scene.h"
#include "places/location_links.h"
#include "screen_open_bench.h"
#include "screens/favorites/note_editor_model.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "ui/clipboard.h"

namespace velaro::app {
namespace {

constexpr int kBlocks = 5'000;
constexpr int kTypedBlock = kBlocks / 2;

// No picture is inserted here.
class NoPictures final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind, bool) override { co_return {}; }
};

struct Scene : OfflineAccountScene {
  VirtualClock uiClock;
  WindowUiHost ui{uiClock};
  HomeModel home{*state};
  SystemClipboard clipboard;
  DesktopUrlLauncher browser;
  NoPictures pictures;
  notes::NoteDrafts drafts{store};
  notes::OpenNotes openNotes;
  QQmlEngine engine;
  QQuickWindow window;
  std::unique_ptr<NoteEditorModel> editor;
  std::unique_ptr<QQuickItem> page;
  QString field;

  Scene() : OfflineAccountScene(/*demoPeer=*/true) {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    window.resize(800, 720);
    window.show();
    models::FavItem item{.id = QStringLiteral("bench-note"), .kind = models::FavKind::note, .note = benchNoteOfBlocks(kBlocks)};
    auto session = std::make_shared<notes::NoteEditorSession>(state->favorites(), clock, drafts,
                                                              notes::NoteOpening{.account = account, .item = item});
    openNotes.add(session);
    editor = std::make_unique<NoteEditorModel>(
        FavoritePageServices{.state = *state, .ui = ui, .clock = clock, .home = home, .clipboard = clipboard,
                             .browser = browser, .pickSaveTarget = {}},
        pictures, std::move(session));
    page = openBenchPage(engine, window, "NoteEditor", "model", *editor);
    // The typed block in view, as it is while the user types into it.
    auto* list = page->findChild<QQuickItem*>(QStringLiteral("note-blocks"));
    expectInBench(list != nullptr, "the block list exists");
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, kTypedBlock), Q_ARG(int, 1));
    expectInBench(!window.grabWindow().isNull(), "the typed block is drawn");
    field = editor->rows()[kTypedBlock].field;
  }
  // As the application quits: the typed note's last save ends while the
  // state is still there.
  ~Scene() { velaro::testing::await(openNotes.closeAll()); }

  // One character typed after the block's first three, the keystrokes
  // gapMs apart on the clock.
  void keystroke(qint64 gapMs) {
    field.insert(4, u'字');
    clock.setNow(clock.nowMs() + gapMs);
    editor->edited(kTypedBlock, field, 5);
  }
};

Scene& scene() { return benchScene<Scene>(); }

void typeInto(benchmark::State& state, qint64 gapMs, bool drawn) {
  Scene& at = scene();
  for (auto _ : state) {
    at.keystroke(gapMs);
    if (drawn) expectInBench(!at.window.grabWindow().isNull(), "the frame renders");
  }
}

// Keystrokes 100 ms apart (one undo step), and 600 ms apart (a snapshot each).
void NoteEditorKeystroke(benchmark::State& state) { typeInto(state, 100, false); }
void NoteEditorKeystrokeAfterAPause(benchmark::State& state) { typeInto(state, 600, false); }
void NoteEditorKeystrokeDrawn(benchmark::State& state) { typeInto(state, 100, true); }
void NoteEditorKeystrokeAfterAPauseDrawn(benchmark::State& state) { typeInto(state, 600, true); }

BENCHMARK(NoteEditorKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(NoteEditorKeystrokeAfterAPause)->Unit(benchmark::kMillisecond);
BENCHMARK(NoteEditorKeystrokeDrawn)->Unit(benchmark::kMillisecond);
BENCHMARK(NoteEditorKeystrokeAfterAPauseDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app

int main(int argc, char** argv) { return velaro::app::runScreenBenchmarks(argc, argv); }
