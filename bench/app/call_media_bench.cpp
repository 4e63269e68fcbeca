// The 1:1 call media: frame encryption against raw AES-GCM on the same
// frames in one run, then, through a real coturn on loopback, the time from
// starting the offer to both sides connected and the CPU time of a
// 640x480/24 fps video call (both sides run in this process).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <array>
#include <functional>
#include <vector>

#include "runtime/clock.h"
#include "services/calls/frame_cryptor.h"
#include "services/calls/webrtc_call_media.h"
#include "support/qt_await.h"
#include "support/test_source_backend.h"
#include "turn_server_process.h"

namespace {

using namespace velaro::app;
using namespace velaro::app::calls;

// About one frame of the capped call: 800 kbit/s at 24 frames per second.
QByteArray benchDeltaFrame() {
  QByteArray frame(4'200, 'v');
  frame[0] = 0x31;
  return frame;
}

void BM_FrameEncryption(benchmark::State& state) {
  auto keys = std::make_shared<FrameKeyProvider>(KeyProviderOptions{.ratchetSalt = QByteArray(kCallRatchetSalt)});
  keys->setKey(QStringLiteral("caller"), 0, SecretBytes::copyOf(QByteArray(32, 1)));
  FrameCryptor cryptor(keys, QStringLiteral("caller"), FrameDirection::encrypt, FrameCodec::vp8);
  cryptor.setEnabled(true);
  const QByteArray frame = benchDeltaFrame();
  for (auto _ : state) benchmark::DoNotOptimize(cryptor.transform(frame));
  state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_FrameEncryption);

void BM_RawAesGcm(benchmark::State& state) {
  const std::array<unsigned char, 16> key{1};
  const std::array<unsigned char, 12> iv{2};
  const QByteArray frame = benchDeltaFrame();
  std::vector<unsigned char> out(static_cast<std::size_t>(frame.size()) + 16);
  for (auto _ : state) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    EVP_EncryptInit_ex(context, EVP_aes_128_gcm(), nullptr, key.data(), iv.data());
    EVP_EncryptUpdate(context, out.data(), &length, reinterpret_cast<const unsigned char*>(frame.constData()),
                      static_cast<int>(frame.size()));
    EVP_EncryptFinal_ex(context, out.data() + length, &length);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, 16, out.data() + frame.size());
    EVP_CIPHER_CTX_free(context);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_RawAesGcm);

void benchEventLoop() {
  static int argc = 1;
  static char name[] = "app_call_media_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
}

IceServer benchTurnServer(const velaro::relay_client::TurnServerProcess& turn) {
  const auto credentials = turn.credentials("bench");
  return {.urls = {QString::fromStdString(turn.url())},
          .username = QString::fromStdString(credentials.username),
          .credential = QString::fromStdString(credentials.credential)};
}

// Runs the event loop (sleeping between events) until the condition holds.
void benchWaitUntil(const std::function<bool()>& condition) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  check.start(5);
  if (!condition()) loop.exec();
}

template <class T>
T benchRun(QCoro::Task<T> task) {
  velaro::testing::TaskOutcome<T> outcome(std::move(task));
  benchWaitUntil([&] { return outcome.done(); });
  return outcome.take();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Offer to both sides connected, with the 800 ms grace of each side (and
// from the offer's SDP being ready, as the peer sees it); then ten seconds of
// the video call for the CPU figure ("cpu_per_side": share of one core),
// each side showing the peer's picture and its own as a screen would.
void BM_VideoCallOnLoopback(benchmark::State& state) {
  benchEventLoop();
  velaro::relay_client::TurnServerProcess turn;
  SystemClock clock;
  for (auto _ : state) {
    bool callerUp = false, calleeUp = false;
    WebRtcCallMedia caller(clock, {.backend = std::make_shared<velaro::app::testing::TestSourceBackend>()});
    WebRtcCallMedia callee(clock, {.backend = std::make_shared<velaro::app::testing::TestSourceBackend>()});
    caller.listen({.state = [&](MediaState media) { callerUp = callerUp || media == MediaState::connected; }});
    callee.listen({.state = [&](MediaState media) { calleeUp = calleeUp || media == MediaState::connected; }});
    QVideoSink callerSeesCallee, callerSeesItself, calleeSeesCaller, calleeSeesItself;
    caller.showVideo(&callerSeesCallee, &callerSeesItself);
    callee.showVideo(&calleeSeesCaller, &calleeSeesItself);
    const QList<IceServer> servers{benchTurnServer(turn)};
    const FrameKeys keys{.callerKey = SecretBytes::copyOf(QByteArray(32, 1)),
                         .calleeKey = SecretBytes::copyOf(QByteArray(32, 2))};
    QElapsedTimer spent;
    spent.start();
    const QString offer = benchRun(caller.createOffer(servers, true));
    const qint64 offered = spent.elapsed();
    benchRun(caller.enableEncryption(true, keys));
    const QString answer = benchRun(callee.acceptOffer(servers, offer, true));
    benchRun(callee.enableEncryption(false, keys));
    benchRun(caller.applyAnswer(answer));
    benchWaitUntil([&] { return callerUp && calleeUp; });
    state.SetIterationTime(static_cast<double>(spent.nsecsElapsed()) / 1e9);
    state.counters["offer_to_connected_ms"] = static_cast<double>(spent.elapsed());
    state.counters["sent_offer_to_connected_ms"] = static_cast<double>(spent.elapsed() - offered);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer talking;
    talking.start();
    benchWaitUntil([&] { return talking.elapsed() >= 10'000; });
    state.counters["cpu_per_side"] = (cpuSeconds() - cpuBefore) / (static_cast<double>(talking.elapsed()) / 1e3) / 2;
    state.counters["frames_decoded"] = static_cast<double>(callee.decodedPeerFrames());
    state.counters["pictures_shown"] = calleeSeesCaller.videoFrame().isValid() && callerSeesItself.videoFrame().isValid();
    benchRun(caller.close());
    benchRun(callee.close());
  }
}
BENCHMARK(BM_VideoCallOnLoopback)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
