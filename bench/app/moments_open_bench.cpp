// Opening a timeline of 500 moments with pictures, until its first screen
// is ready:
// - MomentsOpenModel: the desktop column's view model and its rows.
// - MomentsOpenScreen: the same, then the column's QML made in an offscreen
//   window and its first frame rendered (the visible rows' thumbnails
//   decoded).
// - MobileMomentsOpenModel, MobileMomentsOpenScreen: the same for the mobile
//   moments page, its 500 full tiles and the page at 390 x 844.
// The first open of the run also compiles the QML; it is reported apart
// (cold_ms).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "mobile/moments/moment_tiles_model.h"
#include "offline_bench_scene.h"
#include "screen_open_bench.h"
#include "screens/kit/window_ui_host.h"
#include "screens/moments/moments_pane_model.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/quick_find.h"

namespace velaro::app {
namespace {

// Nobody is reported while the column opens.
class UnusedReports final : public UserReporter {
 public:
  QCoro::Task<bool> reportUser(QPointer<const QObject>, AccountPtr, QString, QString, QString) override {
    co_return false;
  }
};

constexpr int kMoments = 500;

// A thumbnail as uploads make them: a small JPEG.
QByteArray momentsBenchThumb(int n) {
  QImage image(120, 90, QImage::Format_RGB32);
  image.fill(QColor::fromHsv(n * 37 % 360, 160, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 70);
  return bytes;
}

// One account with one friend and kMoments fetched moments of 1 to 9 pictures.
struct MomentsScene : OfflineAccountScene {
  VirtualClock uiClock;
  WindowUiHost ui{uiClock};
  HomeModel home{*state};
  WindowFilePicker picker;
  DesktopUrlLauncher browser;
  UnusedReports reports;
  OpenedFeedNote feedNote;
  QQmlEngine engine;
  QQuickWindow window;

  MomentsScene() : OfflineAccountScene(/*demoPeer=*/false) {
    for (int m = 0; m < kMoments; ++m) {
      models::Moment moment;
      moment.id = QStringLiteral("moment-%1").arg(m);
      moment.author = m % 2 == 0 ? account->sid() : peer->sid;
      moment.outgoing = m % 2 == 0;
      moment.at = models::timeFromMilliseconds(1'750'000'000'000 + m * 60'000);
      moment.fetched = true;
      moment.text = "a moment of about the length people write under their pictures, number " + QString::number(m);
      for (int p = 0; p < 1 + m % 9; ++p) {
        MediaInfo media;
        media.kind = QStringLiteral("image");
        media.url = moment.id + QString::number(p);
        media.thumb = momentsBenchThumb(m + p);
        moment.media.append(media);
      }
      account->moments.append(moment);
    }
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    window.show();
  }

  MomentPageServices services() {
    return {.state = *state,
            .ui = ui,
            .clock = clock,
            .home = home,
            .picker = picker,
            .browser = browser,
            .feedNote = feedNote};
  }

  std::unique_ptr<MomentsPaneModel> openModel() {
    auto pane = std::make_unique<MomentsPaneModel>(services(), reports, account);
    expectInBench(pane->rows()->count() == kMoments, "every moment has its row");
    return pane;
  }

  std::unique_ptr<QQuickItem> openScreen(MomentsPaneModel& pane) {
    window.resize(420, 720);
    auto page = openBenchPage(engine, window, "DesktopMoments", "model", pane);
    expectInBench(velaro::testing::findItem(page.get(), "moment-row-moment-499") != nullptr,
                  "the newest row's delegate exists");
    return page;
  }
};

MomentsScene& momentsScene() { return benchScene<MomentsScene>(); }

// The mobile page's two models: the page's own and its tiles.
struct MobileMoments {
  std::unique_ptr<MomentsPaneModel> pane;
  std::unique_ptr<MomentTilesModel> tiles;
};

struct MobileMomentsScene {
  MomentsScene& scene = momentsScene();

  std::unique_ptr<MobileMoments> openModel() {
    auto models = std::make_unique<MobileMoments>();
    models->pane = std::make_unique<MomentsPaneModel>(scene.services(), scene.reports, scene.account);
    models->tiles = std::make_unique<MomentTilesModel>(scene.services(), scene.reports, scene.account,
                                                       MomentTilesModel::Source{});
    expectInBench(models->tiles->rowCount() == kMoments, "every moment has its tile");
    return models;
  }

  std::unique_ptr<QQuickItem> openScreen(MobileMoments& models) {
    scene.window.resize(390, 844);
    auto page = openBenchPage(scene.engine, scene.window, "MobileMomentsPage",
                              {{QStringLiteral("pane"), QVariant::fromValue<QObject*>(models.pane.get())},
                               {QStringLiteral("tiles"), QVariant::fromValue<QObject*>(models.tiles.get())}});
    expectInBench(velaro::testing::findItem(page.get(), "moment-tile-" + scene.peer->sid + "/moment-499") != nullptr,
                  "the newest tile's delegate exists");
    return page;
  }
};

MobileMomentsScene& mobileMomentsScene() { return benchScene<MobileMomentsScene>(); }

void MomentsOpenModel(benchmark::State& state) { timeModelOpen(state, momentsScene()); }

void MomentsOpenScreen(benchmark::State& state) { timeScreenOpen(state, momentsScene()); }

void MobileMomentsOpenModel(benchmark::State& state) { timeModelOpen(state, mobileMomentsScene()); }

void MobileMomentsOpenScreen(benchmark::State& state) { timeScreenOpen(state, mobileMomentsScene()); }

BENCHMARK(MomentsOpenModel)->Unit(benchmark::kMillisecond);
BENCHMARK(MomentsOpenScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(MobileMomentsOpenModel)->Unit(benchmark::kMillisecond);
BENCHMARK(MobileMomentsOpenScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app

int main(int argc, char** argv) { return velaro::app::runScreenBenchmarks(argc, argv); }
