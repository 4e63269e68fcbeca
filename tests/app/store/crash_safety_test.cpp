/*
 * Runs six kinds of save against a store whose disk is told to fail, and checks that a restart
 * finds the state from before the save or after it, nothing between. Each entry of the change
 * table pairs the real call with its effect on a Snapshot, so the expected state is worked out
 * without asking the store. The test arms one failure, runs the change, heals the disk, reads
 * through a restarted store, repeats the change if it failed and then restores the baseline. Each
 * pass rests on that restoring, since all of them share one folder.
 */
#include <functional>

#include "store_fixture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// What a reader finds of everything the test saved.
struct Snapshot {
  std::optional<Json> moments;
  QList<Json> outbox;
  QList<Json> log;
  QByteArray favFile;
  std::optional<QByteArray> blob;
  // Compares all five members, so a single EXPECT_EQ also catches a change that harmed a file it
  // had no business with.
  bool operator==(const Snapshot&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Snapshot's namespace.
// Outbox and log print only their sizes: two snapshots may print alike and still differ.
void PrintTo(const Snapshot& snapshot, std::ostream* out) {
  *out << "moments " << (snapshot.moments ? snapshot.moments->dump() : "none") << ", outbox " << snapshot.outbox.size()
       << ", log " << snapshot.log.size() << ", fav " << snapshot.favFile.toStdString() << ", blob "
       << (snapshot.blob ? snapshot.blob->toStdString() : "none");
}

class CrashSafety : public StoreTest {
 protected:
  // Takes the store as a parameter so that the live store and a restarted one are read the same
  // way. The values fill Snapshot by position, so their order must follow its members.
  Snapshot read(LocalStore& store) {
    return {await(store.loadSideFile(SideFile::moments, identity, "u1", key_)), await(store.loadOutbox(identity, "u1", key_)),
            await(store.loadMessages(identity, "u1", "S1", key_)), await(store.loadItemFile(ItemFolder::favorites, identity, "u1", "n", key_)),
            await(store.loadBlob(identity, "b"))};
  }

  Snapshot saveBaseline() {
    await(store_->saveSideFile(SideFile::moments, identity, "u1", key_, Json{{"v", 1}}));
    await(store_->saveOutbox(identity, "u1", key_, {Json{{"id", "a"}}}));
    for (int number = 1; number <= 3; ++number) await(store_->appendMessage(identity, "u1", "S1", key_, record(number)));
    await(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "n", key_, "old"));
    await(store_->saveBlob(identity, "b", "old"));
    return read(*store_);
  }
};

// One change to what was saved, and how a reader should see it once done.
struct Change {
  const char* what;
  // The table lies outside the fixture, so the store and the key are handed in when the change
  // runs.
  std::function<QCoro::Task<void>(LocalStore&, const SecretBytes&)> run;
  // Must mirror run exactly; the test trusts it as the expected result.
  std::function<void(Snapshot&)> applied;
};

const Change changes[] = {
    {"save moments",
     [](LocalStore& store, const SecretBytes& key) { return store.saveSideFile(SideFile::moments, StoreTest::identity, "u1", key, Json{{"v", 2}}); },
     [](Snapshot& s) { s.moments = Json{{"v", 2}}; }},
    {"save the outbox list",
     [](LocalStore& store, const SecretBytes& key) {
       return store.saveOutbox(StoreTest::identity, "u1", key, {Json{{"id", "a"}}, Json{{"id", "b"}}});
     },
     [](Snapshot& s) { s.outbox.append(Json{{"id", "b"}}); }},
    {"rewrite the log",
     [](LocalStore& store, const SecretBytes& key) {
       return store.rewriteMessages(StoreTest::identity, "u1", "S1", key, {StoreTest::record(9)});
     },
     [](Snapshot& s) { s.log = {StoreTest::record(9)}; }},
    {"append to the log",
     [](LocalStore& store, const SecretBytes& key) {
       return store.appendMessage(StoreTest::identity, "u1", "S1", key, StoreTest::record(4));
     },
     [](Snapshot& s) { s.log.append(StoreTest::record(4)); }},
    {"save an item file",
     [](LocalStore& store, const SecretBytes& key) { return store.saveItemFile(ItemFolder::favorites, StoreTest::identity, "u1", "n", key, "new"); },
     [](Snapshot& s) { s.favFile = "new"; }},
    {"save a blob",
     [](LocalStore& store, const SecretBytes&) {
       // The inner lambda is a coroutine and takes the store as a parameter: a capture would die
       // with the temporary lambda while the task might still be suspended.
       return [](LocalStore& target) -> QCoro::Task<void> { co_await target.saveBlob(StoreTest::identity, "b", "new"); }(store);
     },
     [](Snapshot& s) { s.blob = QByteArray("new"); }},
};

TEST_F(CrashSafety, AWriteOrRenameThatFailsAtAnyStepLosesNothingSavedBefore) {
  const Snapshot baseline = saveBaseline();
  for (const Change& change : changes) {
    for (const bool renameFails : {false, true}) {
      // A change with fewer writes or renames than the step never meets the failure. It then
      // counts as not failed, and the reader must find the new state.
      for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(std::string(change.what) + (renameFails ? ", rename " : ", write ") + std::to_string(step));
        const Snapshot before = read(*store_);
        Snapshot after = before;
        change.applied(after);
        renameFails ? files_.failRename(step) : files_.failWrite(step);
        const bool failed = failureOf(change.run(*store_, key_)) != "(no error)";
        // Needed even after a failure that never fired: a count still armed would otherwise hit
        // one of the later writes.
        files_.heal();

        // After a restart the reader finds the old or the new state, whole.
        const auto restartedStore = restarted();
        const Snapshot found = read(*restartedStore);
        EXPECT_EQ(found, failed ? before : after);
        // Done again, the change lands over whatever the failure left.
        if (failed) await(change.run(*restartedStore, key_));
        EXPECT_EQ(read(*restartedStore), after);
        // Back to the baseline for the next step.
        await(store_->rewriteMessages(identity, "u1", "S1", key_, baseline.log));
        await(store_->saveSideFile(SideFile::moments, identity, "u1", key_, *baseline.moments));
        await(store_->saveOutbox(identity, "u1", key_, baseline.outbox));
        await(store_->saveItemFile(ItemFolder::favorites, identity, "u1", "n", key_, baseline.favFile));
        await(store_->saveBlob(identity, "b", *baseline.blob));
        // Stops the whole test, because the passes that follow would start from a wrong state.
        ASSERT_EQ(read(*store_), baseline);
      }
    }
  }
}

}  // namespace
}  // namespace velaro::app::testing
