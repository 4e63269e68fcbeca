// Loading the application state at start-up against the core's own costs, in
// the same run. One identity with 3 sub-accounts, 200 friends and 50
// conversations of 1,000 or 100,000 messages each (the benchmark's argument),
// saved by an application state and shut down once, so that each log has its
// summary beside it:
// - AppStateLoad: a new LocalStore and AppState over the folder, and
//   AppState::load until it completes (the state is ready for the first
//   screen; each thread reads its log's summary, and its messages when it is
//   first used). Counters: resident memory after the load (rss_mb), and
//   before the first one (rss_before_mb), the saved identity made already.
// - AppStateLoadOldLogs: the same with the summaries deleted first, as the
//   first start after logs without them: each is made from its whole log.
// - AppStateLoadAndRead: the load, then every thread's messages read, as a
//   search through all chats would (rss_mb after both).
// - CoreOpen: the core calls that the same load needs: opening the
//   database, reading the state row and the friend rows, and opening each
//   log's summary. Counters: the state row's JSON (state_kb) and with the
//   friend rows' (json_kb), which the load reads besides.
// - JsonRead: nlohmann's reading of the same state row and friend rows
//   (their text in memory), what the load cannot leave out with this reader.
// All three count the process's CPU time: the core's calls run on its worker
// threads, which the benchmark's own thread only waits for.
// - CoreOpenLogs: opening every record of the logs, which the old logs'
//   first load and the full read need besides.
//
// The logs of 100,000 take 1.8 GB. Run with TMPDIR=/dev/shm to leave the disk
// out. Callgrind counts the same windows: --toggle-collect='*timedLoad*' or
// '*timedCoreOpen*'.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <malloc.h>
#include <map>
#include <memory>

#include "bindings/db.h"
#include "bindings/local_db.h"
#include "bindings/storage.h"
#include "models/base64url.h"
#include "models/json_codec.h"
#include "models/message.h"
#include "models/message_json.h"
#include "offline_state.h"
#include "secret_store/secret_entries.h"
#include "store/file_name_hash.h"
#include "support/qt_await.h"
#include "support/secret_service/fake_secret_store.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

constexpr int kAccounts = 3;
constexpr int kFriends = 200;
constexpr int kThreads = 50;
const QString kIdentity = QStringLiteral("bench-identity");

QByteArray seed() { return QByteArray(64, 7); }

double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return -1;
}

// The saved identity, made once for the whole run for each size.
struct SavedIdentity {
  QTemporaryDir folder;
  velaro::testing::FakeSecretStore secrets;
  OfflineSurroundings environment;
  struct Log {
    QString label;
    QString summaryLabel;
    QByteArray hk;
    QString path;
  };
  QList<Log> logs;
  QList<QString> uids;
  int messages;

  explicit SavedIdentity(int perThread) : messages(perThread) {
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
      for (int m = 0; m < messages; ++m) {
        const models::Message message(models::Message::Fields{
            .id = QStringLiteral("0190d6c4-8a2b-7c3d-9e4f-%1").arg(100'000'000'000LL + qint64{t} * messages + m),
            .out = m % 2 == 0,
            .at = models::timeFromMilliseconds(1'750'000'000'000 + m),
            .text = "a message of about the length people type in a chat, number " + QString::number(m)});
        records.append(models::messageToJson(message));
      }
      await(state->flush());
      await(store.rewriteMessages(kIdentity, account->keys.uid, conversation->storeKey(), *conversation->hk,
                                  records));
      logs.append({"msg\n" + account->keys.uid + "\n" + conversation->storeKey(),
                   "msg summary\n" + account->keys.uid + "\n" + conversation->storeKey(),
                   conversation->hk->view().toByteArray(),
                   store.identityDir(kIdentity) + "/msg_" +
                       fileNameHash(account->keys.uid + "\n" + conversation->storeKey()) + ".log"});
    }
    // The summaries are written as the state shuts down.
    await(state->shutdown());
  }

  void deleteSummaries() const {
    for (const Log& log : logs) QFile::remove(log.path.chopped(4) + ".sum");
  }

};

SavedIdentity& saved(int messages) {
  static std::map<int, std::unique_ptr<SavedIdentity>> made;
  std::unique_ptr<SavedIdentity>& identity = made[messages];
  if (!identity) {
    identity = std::make_unique<SavedIdentity>(messages);
    // The heap that making it freed goes back to the system, so that the
    // loads' memory figures count what they keep, not what was made before.
    malloc_trim(0);
  }
  return *identity;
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

enum class Load { summaries, oldLogs, andRead };

void loadState(benchmark::State& state, Load kind) {
  SavedIdentity& identity = saved(static_cast<int>(state.range(0)));
  state.counters["rss_before_mb"] = residentMb();
  for (auto _ : state) {
    state.PauseTiming();
    if (kind == Load::oldLogs) identity.deleteSummaries();
    LocalStore store(identity.folder.path());
    auto loaded = identity.environment.make(identity.secrets, store);
    state.ResumeTiming();
    timedLoad(*loaded, kind == Load::andRead);
    state.PauseTiming();
    expectInBench(messageCount(*loaded, false) == std::int64_t{kThreads} * identity.messages, "every message loads");
    state.counters["rss_mb"] = residentMb();
    // The summaries made anew are written here.
    await(loaded->shutdown());
    loaded.reset();
    state.ResumeTiming();
  }
}

void AppStateLoad(benchmark::State& state) { loadState(state, Load::summaries); }
void AppStateLoadOldLogs(benchmark::State& state) { loadState(state, Load::oldLogs); }
void AppStateLoadAndRead(benchmark::State& state) { loadState(state, Load::andRead); }

QList<QByteArray> fileLines(const QString& path) {
  QFile file(path);
  expectInBench(file.open(QIODevice::ReadOnly), "the file exists");
  QList<QByteArray> out;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) out.append(QByteArray::fromBase64(line, QByteArray::Base64UrlEncoding));
  }
  return out;
}

[[gnu::noinline]] LocalDb timedCoreOpen(const SavedIdentity& identity, const QString& dbPath,
                                        const QList<QByteArray>& summaries) {
  LocalDb db = await(openDb({.seed = SecretBytes::copyOf(seed()), .path = dbPath}));
  benchmark::DoNotOptimize(await(db.state()));
  for (const QString& uid : identity.uids) benchmark::DoNotOptimize(await(db.friends({.sub_uid = uid})));
  for (qsizetype t = 0; t < identity.logs.size(); ++t) {
    benchmark::DoNotOptimize(openLocal({.key = SecretBytes::copyOf(identity.logs[t].hk),
                                        .aad = identity.logs[t].summaryLabel,
                                        .ciphertext = summaries[t]}));
  }
  return db;
}

void CoreOpen(benchmark::State& state) {
  SavedIdentity& identity = saved(static_cast<int>(state.range(0)));
  const QString dbPath = LocalStore(identity.folder.path()).identityDir(kIdentity) + "/state.db";
  QList<QByteArray> summaries;
  for (const auto& log : identity.logs) {
    QFile file(log.path.chopped(4) + ".sum");
    expectInBench(file.open(QIODevice::ReadOnly), "the summary exists");
    summaries.append(file.readAll());
  }
  for (auto _ : state) {
    LocalDb db = timedCoreOpen(identity, dbPath, summaries);
    state.PauseTiming();
    db.dispose();
    state.ResumeTiming();
  }
  // The JSON that the load reads besides: the state row and the friend rows.
  LocalDb db = await(openDb({.seed = SecretBytes::copyOf(seed()), .path = dbPath}));
  double jsonBytes = static_cast<double>(await(db.state()).value_or(QString()).toUtf8().size());
  state.counters["state_kb"] = jsonBytes / 1024;
  for (const QString& uid : identity.uids) {
    for (const FriendRow& row : await(db.friends({.sub_uid = uid}))) jsonBytes += row.json.toUtf8().size();
  }
  state.counters["json_kb"] = jsonBytes / 1024;
  db.dispose();
}

[[gnu::noinline]] void timedJsonRead(const QList<QByteArray>& texts) {
  for (const QByteArray& text : texts) benchmark::DoNotOptimize(models::parseJson(text));
}

void JsonRead(benchmark::State& state) {
  SavedIdentity& identity = saved(static_cast<int>(state.range(0)));
  LocalDb db = await(openDb({.seed = SecretBytes::copyOf(seed()),
                             .path = LocalStore(identity.folder.path()).identityDir(kIdentity) + "/state.db"}));
  QList<QByteArray> texts{await(db.state()).value_or(QString()).toUtf8()};
  for (const QString& uid : identity.uids) {
    for (const FriendRow& row : await(db.friends({.sub_uid = uid}))) texts.append(row.json.toUtf8());
  }
  db.dispose();
  for (auto _ : state) timedJsonRead(texts);
}

[[gnu::noinline]] void timedCoreOpenLogs(const SavedIdentity& identity, const QList<QList<QByteArray>>& sealed) {
  for (qsizetype t = 0; t < identity.logs.size(); ++t) {
    for (const QByteArray& line : sealed[t]) {
      benchmark::DoNotOptimize(openLocal({.key = SecretBytes::copyOf(identity.logs[t].hk),
                                          .aad = identity.logs[t].label,
                                          .ciphertext = line}));
    }
  }
}

void CoreOpenLogs(benchmark::State& state) {
  SavedIdentity& identity = saved(static_cast<int>(state.range(0)));
  // Read here, not kept with the identity: the load's memory figure leaves them out.
  QList<QList<QByteArray>> sealed;
  for (const auto& log : identity.logs) sealed.append(fileLines(log.path));
  for (auto _ : state) timedCoreOpenLogs(identity, sealed);
}

// The loads first, so that their memory figures have none of the others'.
BENCHMARK(AppStateLoad)->Arg(1'000)->Arg(100'000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AppStateLoadOldLogs)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(AppStateLoadOldLogs)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(AppStateLoadAndRead)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CoreOpen)->Arg(1'000)->Arg(100'000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(JsonRead)->Arg(1'000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CoreOpenLogs)->Arg(1'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app
