// A 200 MiB file from one client to another through the real relay on
// loopback, the way the app moves a picked file: the sender's core encrypts
// it from disk into its outbox copy, which is uploaded a slice at a time; the
// receiving application state downloads the ciphertext into its blob cache
// and decrypts it into the opened file while it downloads (openMediaFile).
// In the same run the core's own file cipher seals and opens the same bytes
// file to file, which is the floor the transfer is held to. The UI thread's
// own CPU time during the upload and the download is counted apart: the
// sockets run on the blob client's worker. Resident memory
// is sampled around the transfer: streaming keeps it flat, a whole-file
// buffer would show as 200 MiB more at the peak.

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <iostream>

#include "app/support/no_message_sound.h"
#include "bindings/files.h"
#include "bindings/storage.h"
#include "media/ffmpeg_video_prober.h"
#include "media/socket_blob_http.h"
#include "media/socket_http_transport.h"
#include "relay_client/qt_ws_link.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "state/app_state.h"
#include "support/build_paths.h"
#include "support/direct_client.h"
#include "support/qt_await.h"
#include "support/secret_service/fake_secret_store.h"
#include "support/wait_for.h"

namespace {

using namespace velaro::app;
using velaro::testing::await;
using SteadyClock = std::chrono::steady_clock;

constexpr qint64 kFileBytes = 200LL * 1024 * 1024;
constexpr qint64 kWriteSlice = 4 * 1024 * 1024;

void expect(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

// A /proc/self/status figure in MiB ("VmRSS", "VmHWM").
double statusMib(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(static_cast<qsizetype>(qstrlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
  }
  return -1;
}

// Lets the peak resident size start again from the present one.
void resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

void writePlainFile(const QString& path) {
  QFile file(path);
  expect(file.open(QIODevice::WriteOnly), "the plain file opens");
  QByteArray slice(kWriteSlice, '\0');
  for (qint64 written = 0; written < kFileBytes; written += kWriteSlice) {
    for (qsizetype i = 0; i < slice.size(); ++i) slice[i] = static_cast<char>((written + i) * 2654435761U >> 13);
    expect(file.write(slice) == slice.size(), "the plain file is written");
  }
}

// CPU seconds of the calling thread so far: the sender's UI thread, which
// should only hand the parts over and hear their answers.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

struct Transfer {
  Transfer()
      : relay(velaro::testing::relayBinary(), {}),
        clock(QDateTime::currentMSecsSinceEpoch()),
        endpoint{.host = QStringLiteral("localhost:%1").arg(relay.port()),
                 .caFile = QString::fromStdString(relay.ca_file().string())},
        sender(endpoint, clock, "alice"),
        senderBlobHttp(endpoint),
        senderBlobs(senderBlobHttp, clock, sender.relayClock, endpoint.host),
        senderFiles(senderBlobs, prober),
        http(endpoint),
        sockets(endpoint),
        receiverBlobHttp(endpoint),
        store(folder.filePath("receiver")),
        identity(std::make_shared<models::MasterAccount>("bench-identity", SecretBytes::copyOf(QByteArray(32, 1)))),
        account(std::make_shared<models::SubAccount>(
            SubAccountKeys{.sid = "S-bob", .uid = "bob", .username = "bob", .ik_pub = QByteArray(32, 2), .ik_seed = {}},
            *identity)) {
    await(sender.createIdentity());
    await(sender.engine.registration.registerAccount(sender.account));
    receiver = std::make_unique<AppState>(secrets, sound, store,
                                          AppStateOptions{.clock = clock,
                                                          .http = http,
                                                          .sockets = sockets,
                                                          .blobs = receiverBlobHttp,
                                                          .relayHost = endpoint.host,
                                                          .underTest = true,
                                                          .hasNetwork = {},
                                                          .micPermission = {},
                                                          .services = {}});
    await(receiver->load());
  }
  ~Transfer() { await(receiver->shutdown()); }

  QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

  QTemporaryDir folder;
  velaro::relay_client::RelayProcess relay;
  VirtualClock clock;
  RelayEndpoint endpoint;
  testing::DirectClient sender;
  FfmpegVideoProber prober;
  SocketBlobHttp senderBlobHttp;
  BlobClient senderBlobs;
  FileTransfer senderFiles;
  velaro::testing::FakeSecretStore secrets;
  media::NoMessageSound sound;
  SocketHttpTransport http;
  QtWsConnector sockets;
  SocketBlobHttp receiverBlobHttp;
  LocalStore store;
  MasterPtr identity;
  AccountPtr account;
  std::unique_ptr<AppState> receiver;
};

void BM_FileThroughRelay(benchmark::State& state) {
  Transfer transfer;
  const QString plain = transfer.path("plain.bin");
  writePlainFile(plain);
  const QByteArray plainSha = await(sha256File({.path = plain}));

  for (auto _ : state) {
    resetPeak();
    const double residentBefore = statusMib("VmRSS:");

    // Sender: the outbox's copy, then its upload.
    const auto start = SteadyClock::now();
    const QByteArray key = randomKey();
    const QString outboxCopy = transfer.path("outbox.ct");
    const EncryptedFileInfo sealed = await(encryptFileTo({.key = key, .src_path = plain, .dst_path = outboxCopy}));
    const double encryptSeconds = secondsSince(start);
    SteadyClock::time_point lastPart;
    EncryptedUploadOptions progress{.onProgress = [&lastPart](qint64 sent, qint64 total) {
      if (sent == total) lastPart = SteadyClock::now();
    }};
    EncryptedUpload upload{.ctPath = outboxCopy,
                           .ctSha256 = sealed.ct_sha256,
                           .ctSize = static_cast<qint64>(sealed.ct_size),
                           .fileKey = key,
                           .mime = QStringLiteral("application/octet-stream"),
                           .name = QStringLiteral("archive.bin"),
                           .sourcePath = {},
                           .size = static_cast<qint64>(sealed.plain_size)};
    const double uploadCpuStart = threadCpuSeconds();
    const MediaInfo media =
        await(transfer.senderFiles.uploadEncrypted(*transfer.sender.account, upload, std::move(progress)));
    const double uploadMainCpu = threadCpuSeconds() - uploadCpuStart;
    const double sendSeconds = secondsSince(start);
    const double sendPeak = statusMib("VmHWM:");
    const double completeSeconds = secondsSince(lastPart);

    // Receiver: into its blob cache, then decrypted into a file.
    const auto receiveStart = SteadyClock::now();
    const double receiveCpuStart = threadCpuSeconds();
    const QString opened = await(transfer.receiver->openMediaFile(transfer.account, media));
    const double receiveMainCpu = threadCpuSeconds() - receiveCpuStart;
    const double receiveSeconds = secondsSince(receiveStart);
    const double endToEnd = secondsSince(start);
    const double peak = statusMib("VmHWM:");
    expect(await(sha256File({.path = opened})) == plainSha, "the received file is the sent one");

    // The core's own file cipher on the same bytes, file to file.
    const auto coreStart = SteadyClock::now();
    const QString coreCt = transfer.path("core.ct");
    const EncryptedFileInfo coreSealed = await(encryptFileTo({.key = key, .src_path = plain, .dst_path = coreCt}));
    await(decryptFileTo({.key = key,
                         .src_path = coreCt,
                         .dst_path = transfer.path("core.plain"),
                         .ct_sha256 = coreSealed.ct_sha256}));
    const double coreSeconds = secondsSince(coreStart);

    state.SetIterationTime(endToEnd);
    state.counters["send_ms"] = sendSeconds * 1000;
    state.counters["encrypt_ms"] = encryptSeconds * 1000;
    state.counters["upload_main_cpu_ms"] = uploadMainCpu * 1000;
    state.counters["complete_ms"] = completeSeconds * 1000;
    state.counters["receive_ms"] = receiveSeconds * 1000;
    state.counters["receive_main_cpu_ms"] = receiveMainCpu * 1000;
    state.counters["core_cipher_ms"] = coreSeconds * 1000;
    state.counters["core_share_pct"] = 100 * coreSeconds / endToEnd;
    state.counters["MB_per_s"] = static_cast<double>(kFileBytes) / 1e6 / endToEnd;
    state.counters["rss_before_MiB"] = residentBefore;
    state.counters["rss_peak_growth_MiB"] = peak - residentBefore;
    state.counters["rss_send_peak_growth_MiB"] = sendPeak - residentBefore;
    QFile::remove(outboxCopy);
    QFile::remove(coreCt);
    QFile::remove(transfer.path("core.plain"));
    QDir(QFileInfo(opened).path()).removeRecursively();
    QFile::remove(transfer.store.blobPath(transfer.identity->id, media.url));
  }
}

BENCHMARK(BM_FileThroughRelay)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
