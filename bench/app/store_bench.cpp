// The local store against the core's own costs, in the same run.
//
// Message logs, 10,000 messages whose records are about 170 bytes of JSON:
// - RawSeal, RawOpen: the core's local sealing and opening of the same
//   records' JSON bytes, one synchronous call each, as the store makes them.
// - LogAppend: appendMessage of every message, one after the other (the
//   record's JSON text, sealing, base64 and one append flushed to the device
//   per record).
// - LogAppendFromJson: LogAppend through each message's Json, as the
//   application appended before its records' text was written from the
//   message itself (messageToJson, then the Json's text).
// - LogAppendTogether: the same appends all handed to the store before the
//   first is awaited, as when many messages arrive at once: the log's write
//   queue appends what has come in one batch with one flush.
// - LogAppendReceived: the appends one after the other as received messages
//   make them (their lines flushed by the next save, LogFlush::later), and
//   that save's flushLogs at the end.
// - LogLoad: loadMessages of the log that LogAppend writes.
//
// State save of an identity with 3 sub-accounts and 500 friends, one friend
// changed:
// - SaveCycle: the saved-friends diff, the state JSON, LocalStore::saveState
//   and the commit, as the save cycle runs them.
// - StateJson: the state JSON alone, as the models write it.
// - SaveDirect: LocalDb::saveState with the same state text and the same
//   friend row, straight through the core's database (the same file, through
//   a handle of its own).
//
// The figures include the device flushes of the folder the run writes in
// (QTemporaryDir: TMPDIR, else /tmp); run with TMPDIR=/dev/shm as well to see
// the store's own cost without the disk.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bindings/db.h"
#include "bindings/storage.h"
#include "models/accounts_json.h"
#include "models/message_json.h"
#include "store/local_store.h"
#include "store/saved_friends.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

constexpr int kRecords = 10'000;
const QString kIdentity = QStringLiteral("bench-identity");
// Held, as the application holds its account and conversation ids.
const QString kAccount = QStringLiteral("u1");
const QString kConversation = QStringLiteral("S1");

SecretBytes benchKey() { return SecretBytes::copyOf(QByteArray(32, 0x42)); }

// Messages, as the application hands them to the store.
const std::vector<models::Message>& records() {
  static const std::vector<models::Message> all = [] {
    std::vector<models::Message> out;
    for (int i = 0; i < kRecords; ++i) {
      out.emplace_back(models::Message::Fields{
          .id = "0190d6c4-8a2b-7c3d-9e4f-" + QString::number(100'000'000'000 + i),
          .out = i % 2 == 0,
          .at = models::timeFromMilliseconds(1'750'000'000'000 + i),
          .text = "a message of about the length people type in a chat, number " + QString::number(i),
          .from = "7Hq3kZ9vXcN2mLp4"});
    }
    return out;
  }();
  return all;
}

QList<QByteArray> plaintexts() {
  QList<QByteArray> out;
  for (const models::Message& record : records()) out.append(models::messageJsonText(record));
  return out;
}

void expect(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

// The timed windows are functions of their own, so that callgrind can count
// each alone (--collect-atstart=no --toggle-collect='*sealWindow*').
[[gnu::noinline]] void sealWindow(const QList<QByteArray>& plain, const SecretBytes& key) {
  for (const QByteArray& bytes : plain) {
    benchmark::DoNotOptimize(
        sealLocal({.key = SecretBytes::copyOf(key.view()), .aad = "msg\nu1\nS1", .plaintext = bytes}));
  }
}

void RawSeal(benchmark::State& state) {
  const QList<QByteArray> plain = plaintexts();
  const SecretBytes key = benchKey();
  for (auto _ : state) sealWindow(plain, key);
}

void RawOpen(benchmark::State& state) {
  const SecretBytes key = benchKey();
  QList<QByteArray> sealed;
  for (const QByteArray& bytes : plaintexts()) {
    sealed.append(sealLocal({.key = SecretBytes::copyOf(key.view()), .aad = "msg\nu1\nS1", .plaintext = bytes}));
  }
  for (auto _ : state) {
    for (const QByteArray& bytes : sealed) {
      benchmark::DoNotOptimize(
          openLocal({.key = SecretBytes::copyOf(key.view()), .aad = "msg\nu1\nS1", .ciphertext = bytes}));
    }
  }
}

QCoro::Task<void> appendAll(LocalStore& store, const SecretBytes& key) {
  for (const models::Message& record : records())
    co_await store.appendMessage(kIdentity, kAccount, kConversation, key, record);
}

[[gnu::noinline]] void appendWindow(LocalStore& store, const SecretBytes& key) { await(appendAll(store, key)); }

// Each repetition appends into a new store's empty log.
void timeAppends(benchmark::State& state, void (*window)(LocalStore&, const SecretBytes&)) {
  const SecretBytes key = benchKey();
  records();  // made before the windows
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    LocalStore store(folder.path());
    state.ResumeTiming();
    window(store, key);
  }
}

void LogAppend(benchmark::State& state) { timeAppends(state, appendWindow); }

QCoro::Task<void> appendAllFromJson(LocalStore& store, const SecretBytes& key) {
  for (const models::Message& record : records()) {
    QCoro::Task<void> appending =
        store.appendMessage(kIdentity, kAccount, kConversation, key, models::messageToJson(record));
    co_await std::move(appending);
  }
}

[[gnu::noinline]] void appendFromJsonWindow(LocalStore& store, const SecretBytes& key) {
  await(appendAllFromJson(store, key));
}

void LogAppendFromJson(benchmark::State& state) { timeAppends(state, appendFromJsonWindow); }

QCoro::Task<void> appendReceived(LocalStore& store, const SecretBytes& key) {
  for (const models::Message& record : records()) {
    co_await store.appendMessage(kIdentity, kAccount, kConversation, key, record, LogFlush::later);
  }
  QCoro::Task<QList<LocalStore::LogKey>> flushing = store.flushLogs();
  expect((co_await std::move(flushing)).isEmpty(), "every line reaches the device");
}

[[gnu::noinline]] void appendReceivedWindow(LocalStore& store, const SecretBytes& key) {
  await(appendReceived(store, key));
}

void LogAppendReceived(benchmark::State& state) { timeAppends(state, appendReceivedWindow); }

QCoro::Task<void> appendTogether(LocalStore& store, const SecretBytes& key) {
  std::vector<LocalStore::LineAppend> appending;
  appending.reserve(records().size());
  for (const models::Message& record : records()) {
    appending.push_back(store.appendMessage(kIdentity, kAccount, kConversation, key, record));
  }
  for (LocalStore::LineAppend& append : appending) co_await std::move(append);
}

[[gnu::noinline]] void appendTogetherWindow(LocalStore& store, const SecretBytes& key) {
  await(appendTogether(store, key));
}

void LogAppendTogether(benchmark::State& state) {
  const SecretBytes key = benchKey();
  records();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir folder;
    LocalStore store(folder.path());
    state.ResumeTiming();
    appendTogetherWindow(store, key);
    state.PauseTiming();
    expect(await(store.loadMessages(kIdentity, kAccount, kConversation, key)).size() == kRecords,
           "every record is kept");
    state.ResumeTiming();
  }
}

void LogLoad(benchmark::State& state) {
  const SecretBytes key = benchKey();
  QTemporaryDir folder;
  LocalStore store(folder.path());
  await(appendAll(store, key));
  for (auto _ : state) {
    const QList<Json> loaded = await(store.loadMessages(kIdentity, kAccount, kConversation, key));
    expect(loaded.size() == kRecords, "every record loads");
  }
}

// An identity with 3 sub-accounts and 500 friends that carry keys and
// keybooks as real ones do.
std::unique_ptr<models::MasterAccount> identityWithFriends() {
  auto master = std::make_unique<models::MasterAccount>(kIdentity, benchKey());
  for (int s = 0; s < 3; ++s) {
    const QString uid = "uid-" + QString::number(s);
    auto sub = std::make_shared<models::SubAccount>(
        SubAccountKeys{.sid = "sid-" + QString::number(s), .uid = uid, .username = "user" + QString::number(s),
                       .ik_pub = QByteArray(32, 's')},
        *master);
    for (int f = s; f < 500; f += 3) {
      auto contact = std::make_shared<models::Friend>("friend-" + QString::number(f));
      contact->nickname = "Friend " + QString::number(f);
      contact->peerIk = QByteArray(32, 'i');
      contact->peerDkPub = QByteArray(32, 'd');
      contact->peerFkPub = QByteArray(32, 'f');
      contact->myFk = FkKeys{.seed = SecretBytes::copyOf(QByteArray(32, 'k')), .pub = QByteArray(32, 'p'),
                             .created = 1'750'000'000, .expires = 1'752'592'000, .sig = QByteArray(64, 'g')};
      for (int k = 0; k < 10; ++k) contact->ownMk.insertOrAssign("mk-" + QString::number(k), SecretBytes::copyOf(QByteArray(32, 'm')));
      contact->peerBooks.append({.seq = 1, .expires = 1'752'592'000, .pubs = QList<QByteArray>(10, QByteArray(32, 'b')), .next = 0});
      sub->friends.append(contact);
    }
    master->subs.append(sub);
  }
  return master;
}

struct SaveFixture {
  QTemporaryDir folder;
  LocalStore store{folder.path()};
  std::unique_ptr<models::MasterAccount> master = identityWithFriends();
  SavedFriends saved;

  SaveFixture() {
    await(store.openDb(kIdentity, SecretBytes::copyOf(QByteArray(64, 7))));
    FriendSave first = saved.diff(*master, false);
    await(store.saveState(kIdentity, models::masterToJson(*master), first.changes));
    first.commit();
  }
  // One friend changes, through its mark.
  void changeOneFriend(int round) {
    models::Friend& contact = *master->subs[1]->friends[42];
    contact.nickname = "Renamed " + QString::number(round);
    contact.markChanged();
  }
};

void SaveCycle(benchmark::State& state) {
  SaveFixture fixture;
  int round = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fixture.changeOneFriend(++round);
    state.ResumeTiming();
    FriendSave save = fixture.saved.diff(*fixture.master, false);
    expect(save.changes.size() == 1 && save.changes[0].upserts.size() == 1 && save.changes[0].deletes.isEmpty(),
           "one friend row and the state text only");
    const Json json = models::masterToJson(*fixture.master);
    await(fixture.store.saveState(kIdentity, json, save.changes));
    save.commit();
    state.PauseTiming();
    bytes = models::jsonBytes(json).size() + save.changes[0].upserts[0].json.toUtf8().size();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The state JSON alone (the models' writer), which the save cycle needs
// whatever the store does.
void StateJson(benchmark::State& state) {
  SaveFixture fixture;
  for (auto _ : state) benchmark::DoNotOptimize(models::jsonBytes(models::masterToJson(*fixture.master)));
}

void SaveDirect(benchmark::State& state) {
  SaveFixture fixture;
  fixture.changeOneFriend(0);
  FriendSave save = fixture.saved.diff(*fixture.master, false);
  const QString text = QString::fromUtf8(models::jsonBytes(models::masterToJson(*fixture.master)));
  const QList<FriendChanges> changes = save.changes;
  // A second handle on the same database, so both write into the same rows.
  LocalDb db = await(openDb({.seed = SecretBytes::copyOf(QByteArray(64, 7)),
                             .path = fixture.store.identityDir(kIdentity) + "/state.db"}));
  for (auto _ : state) await(db.saveState({.state_json = text, .friend_changes = changes}));
}

BENCHMARK(RawSeal)->Unit(benchmark::kMillisecond);
BENCHMARK(LogAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(LogAppendFromJson)->Unit(benchmark::kMillisecond);
BENCHMARK(LogAppendTogether)->Unit(benchmark::kMillisecond);
BENCHMARK(LogAppendReceived)->Unit(benchmark::kMillisecond);
BENCHMARK(RawOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(LogLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(StateJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveDirect)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velaro::app
