// Loading the application state at start-up against the core's own costs, in
// the same run. One identity with 3 sub-accounts, 200 friends and 50
// conversations of 1,000 messages each, saved once by an application state:
// - AppStateLoad: a new LocalStore and AppState over the folder, and
//   AppState::load until it completes (the state is ready for the first
//   screen; each thread holds its records until it is first used). Counters:
//   resident memory after the load (rss_mb), and before the first one
//   (rss_before_mb), the saved identity made already.
// - AppStateLoadAndRead: the same load, then every thread's messages read,
//   as a search through all chats would (rss_mb after both).
// - CoreOpen: the core calls that the same records need: opening the
//   database, reading the state row and the friend rows, and opening every
//   message record of the logs.
//
// Run with TMPDIR=/dev/shm to leave the disk out. Callgrind counts the same
// windows: --toggle-collect='*timedLoad*' or '*timedCoreOpen*'.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/support/no_message_sound.h"
#include "bindings/db.h"
#include "bindings/local_db.h"
#include "bindings/storage.h"
#include "fake_blob_http.h"
#include "fake_transports.h"
#include "models/base64url.h"
#include "models/message.h"
#include "models/message_json.h"
#include "runtime/virtual_clock.h"
#include "secret_store/secret_entries.h"
#include "state/app_state.h"
#include "store/file_name_hash.h"
#include "support/qt_await.h"
#include "support/secret_service/fake_secret_store.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

constexpr int kAccounts = 3;
constexpr int kFriends = 200;
constexpr int kThreads = 50;
constexpr int kMessages = 1'000;
const QString kIdentity = QStringLiteral("bench-identity");

QByteArray seed() { return QByteArray(64, 7); }

void expect(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return -1;
}

// What one application state needs around it.
struct Environment {
  VirtualClock clock;
  testing::FakeHttpTransport http;
  testing::FakeWsConnector sockets;
  testing::FakeBlobHttp blobs{clock};
  media::NoMessageSound sound;

  std::unique_ptr<AppState> make(SecretStore& secrets, LocalStore& store) {
    return std::make_unique<AppState>(secrets, sound, store,
                                      AppStateOptions{.clock = clock,
                                                      .http = http,
                                                      .sockets = sockets,
                                                      .blobs = blobs,
                                                      .relayHost = QStringLiteral("relay.invalid"),
                                                      .underTest = false,
                                                      .hasNetwork = {},
                                                      .micPermission = {},
                                                      .services = {}});
  }
};

// The saved identity, made once for the whole run.
struct SavedIdentity {
  QTemporaryDir folder;
  velaro::testing::FakeSecretStore secrets;
  Environment environment;
  struct Log {
    QString label;
    QByteArray hk;
    QString path;
  };
  QList<Log> logs;
  QList<QString> uids;

  SavedIdentity() {
    await(secrets.write(masterKeyEntry(kIdentity), SecretBytes::copyOf(models::toBase64Url(seed()))));
    LocalStore store(folder.path());
    auto state = environment.make(secrets, store);
    await(store.openDb(kIdentity, SecretBytes::copyOf(seed())));
    auto identity =
        std::make_shared<models::MasterAccount>(kIdentity, localDbKey({.seed = SecretBytes::copyOf(seed())}));
    for (int a = 0; a < kAccounts; ++a) {
      const QString uid = "uid-" + QString::number(a);
      uids.append(uid);
      identity->subs.append(
          std::make_shared<models::SubAccount>(SubAccountKeys{.sid = "sid-" + QString::number(a),
                                                              .uid = uid,
                                                              .username = "user" + QString::number(a),
                                                              .ik_pub = QByteArray(32, 's'),
                                                              .ik_seed = {}},
                                               *identity));
    }
    for (int f = 0; f < kFriends; ++f) {
      auto contact = std::make_shared<models::Friend>("friend-sid-" + QString::number(f));
      contact->nickname = "Friend " + QString::number(f);
      contact->peerIk = QByteArray(32, 'i');
      contact->peerDkPub = QByteArray(32, 'd');
      identity->subs[f % kAccounts]->friends.append(contact);
    }
    state->holdIdentity(identity);
    state->setMaster(identity);
    state->setCurrent(identity->subs.first());
    for (int t = 0; t < kThreads; ++t) {
      const AccountPtr account = identity->subs[t % kAccounts];
      const FriendPtr peer = account->friends[t / kAccounts];
      const ConversationPtr conversation = state->conversationWith(account, peer);
      QList<models::Json> records;
      for (int m = 0; m < kMessages; ++m) {
        const models::Message message(models::Message::Fields{
            .id = QStringLiteral("0190d6c4-8a2b-7c3d-9e4f-%1").arg(100'000'000'000 + t * kMessages + m),
            .out = m % 2 == 0,
            .at = models::timeFromMilliseconds(1'750'000'000'000 + m),
            .text = "a message of about the length people type in a chat, number " + QString::number(m)});
        records.append(models::messageToJson(message));
      }
      await(state->flush());
      await(store.rewriteMessages(kIdentity, account->keys.uid, conversation->storeKey(), *conversation->hk,
                                  records));
      logs.append({"msg\n" + account->keys.uid + "\n" + conversation->storeKey(),
                   conversation->hk->view().toByteArray(),
                   store.identityDir(kIdentity) + "/msg_" +
                       fileNameHash(account->keys.uid + "\n" + conversation->storeKey()) + ".log"});
    }
    await(state->shutdown());
  }

  static QList<QByteArray> sealedLines(const QString& path) {
    QFile file(path);
    expect(file.open(QIODevice::ReadOnly), "the log exists");
    QList<QByteArray> out;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) out.append(QByteArray::fromBase64(line, QByteArray::Base64UrlEncoding));
    }
    return out;
  }
};

SavedIdentity& saved() {
  static SavedIdentity identity;
  return identity;
}

std::int64_t messageCount(const AppState& loaded, bool read) {
  std::int64_t messages = 0;
  for (const AccountPtr& account : loaded.masters().first()->subs) {
    for (const ConversationPtr& conversation : account->conversations)
      messages += read ? conversation->messages().size() : conversation->messageCount();
  }
  return messages;
}

// What each repetition times, in a function of its own so that callgrind can
// count it alone (--collect-atstart=no --toggle-collect='*timedLoad*').
[[gnu::noinline]] void timedLoad(AppState& loaded, bool read) {
  await(loaded.load());
  if (read) benchmark::DoNotOptimize(messageCount(loaded, true));
}

void loadState(benchmark::State& state, bool read) {
  SavedIdentity& identity = saved();
  state.counters["rss_before_mb"] = residentMb();
  for (auto _ : state) {
    LocalStore store(identity.folder.path());
    auto loaded = identity.environment.make(identity.secrets, store);
    timedLoad(*loaded, read);
    state.PauseTiming();
    expect(messageCount(*loaded, false) == kThreads * kMessages, "every message loads");
    state.counters["rss_mb"] = residentMb();
    await(loaded->shutdown());
    loaded.reset();
    state.ResumeTiming();
  }
}

void AppStateLoad(benchmark::State& state) { loadState(state, false); }
void AppStateLoadAndRead(benchmark::State& state) { loadState(state, true); }

[[gnu::noinline]] LocalDb timedCoreOpen(const SavedIdentity& identity, const QString& dbPath,
                                        const QList<QList<QByteArray>>& sealed) {
  LocalDb db = await(openDb({.seed = SecretBytes::copyOf(seed()), .path = dbPath}));
  benchmark::DoNotOptimize(await(db.state()));
  for (const QString& uid : identity.uids) benchmark::DoNotOptimize(await(db.friends({.sub_uid = uid})));
  for (qsizetype t = 0; t < identity.logs.size(); ++t) {
    for (const QByteArray& line : sealed[t]) {
      benchmark::DoNotOptimize(openLocal({.key = SecretBytes::copyOf(identity.logs[t].hk),
                                          .aad = identity.logs[t].label,
                                          .ciphertext = line}));
    }
  }
  return db;
}

void CoreOpen(benchmark::State& state) {
  SavedIdentity& identity = saved();
  const QString dbPath = LocalStore(identity.folder.path()).identityDir(kIdentity) + "/state.db";
  // Read here, not kept with the identity: the load's memory figure leaves them out.
  QList<QList<QByteArray>> sealed;
  for (const auto& log : identity.logs) sealed.append(SavedIdentity::sealedLines(log.path));
  for (auto _ : state) {
    LocalDb db = timedCoreOpen(identity, dbPath, sealed);
    state.PauseTiming();
    db.dispose();
    state.ResumeTiming();
  }
}

// The load first, so that its memory figure has none of the others'.
BENCHMARK(AppStateLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(AppStateLoadAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(CoreOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app
