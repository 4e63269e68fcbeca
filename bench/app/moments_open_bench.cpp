// Opening the desktop moments column over a timeline of 500 moments with
// pictures, until its first screen is ready:
// - MomentsOpenModel: the column's view model and its rows.
// - MomentsOpenScreen: the same, then the column's QML made in an offscreen
//   window and its first frame rendered (the visible rows' thumbnails
//   decoded).
// The first open of the run also compiles the column's QML; it is reported
// apart (cold_ms).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/support/no_message_sound.h"
#include "desktop/desktop_ui_host.h"
#include "desktop/moments/moments_pane_model.h"
#include "fake_blob_http.h"
#include "fake_transports.h"
#include "runtime/virtual_clock.h"
#include "state/app_state.h"
#include "store/local_store.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/quick_find.h"
#include "screen_open_bench.h"
#include "support/secret_service/fake_secret_store.h"

namespace velaro::app {
namespace {

constexpr int kMoments = 500;

void expectMomentsBench(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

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
struct MomentsScene {
  QTemporaryDir folder;
  velaro::testing::FakeSecretStore secrets;
  VirtualClock clock;
  testing::FakeHttpTransport http;
  testing::FakeWsConnector sockets;
  testing::FakeBlobHttp blobs{clock};
  media::NoMessageSound sound;
  LocalStore store{folder.path()};
  std::unique_ptr<AppState> state;
  AccountPtr account;
  VirtualClock uiClock;
  DesktopUiHost ui{uiClock};
  QQmlEngine engine;
  QQuickWindow window;

  MomentsScene() {
    state = std::make_unique<AppState>(secrets, sound, store,
                                       AppStateOptions{.clock = clock,
                                                       .http = http,
                                                       .sockets = sockets,
                                                       .blobs = blobs,
                                                       .relayHost = QStringLiteral("relay.invalid"),
                                                       .underTest = false,
                                                       .hasNetwork = {},
                                                       .micPermission = {},
                                                       .services = {}});
    auto identity = std::make_shared<models::MasterAccount>(QStringLiteral("bench"),
                                                            SecretBytes::copyOf(QByteArray(32, 1)));
    account = std::make_shared<models::SubAccount>(
        SubAccountKeys{
            .sid = "sid-me", .uid = "uid-me", .username = "me", .ik_pub = QByteArray(32, 's'), .ik_seed = {}},
        *identity);
    identity->subs.append(account);
    auto peer = std::make_shared<models::Friend>(QStringLiteral("sid-friend"));
    peer->nickname = QStringLiteral("Friend");
    account->friends.append(peer);
    state->holdIdentity(identity);
    state->setMaster(identity);
    state->setCurrent(account);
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
    DesktopUiHost::install(engine, ui);
    window.resize(420, 720);
    window.show();
  }

  std::unique_ptr<MomentsPaneModel> openModel() {
    auto pane = std::make_unique<MomentsPaneModel>(*state, ui, clock, account);
    expectMomentsBench(pane->rows().size() == kMoments, "every moment has its row");
    return pane;
  }

  std::unique_ptr<QQuickItem> openScreen(MomentsPaneModel& pane) {
    QQmlComponent component(&engine);
    component.setData("import Sorvani.App\nDesktopMoments {}\n", QUrl());
    std::unique_ptr<QObject> made(
        component.createWithInitialProperties({{"model", QVariant::fromValue(static_cast<QObject*>(&pane))}}));
    auto* item = qobject_cast<QQuickItem*>(made.get());
    expectMomentsBench(item != nullptr, "the column is made");
    made.release();
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    expectMomentsBench(!window.grabWindow().isNull(), "the first frame renders");
    expectMomentsBench(velaro::testing::findItem(item, "moment-row-moment-499") != nullptr,
                       "the newest row's delegate exists");
    return std::unique_ptr<QQuickItem>(item);
  }
};

MomentsScene& momentsScene() {
  static MomentsScene made;
  return made;
}

void MomentsOpenModel(benchmark::State& state) { timeModelOpen(state, momentsScene()); }

void MomentsOpenScreen(benchmark::State& state) { timeScreenOpen(state, momentsScene()); }

BENCHMARK(MomentsOpenModel)->Unit(benchmark::kMillisecond);
BENCHMARK(MomentsOpenScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app

int main(int argc, char** argv) { return velaro::app::runScreenBenchmarks(argc, argv); }
