/*
 * Checks how calls on a handle are ordered and how holds keep the object behind it alive. A
 * test-only row and binding connect note() to a table of Notebook objects, so async_call runs here
 * as it would for a database. Each call takes a hold first, runs on the worker pool and posts its
 * answer to a port. The table, the gate and the closed flag are shared by the whole process, so
 * the fixture resets the flag and adds a new notebook for each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "call_support.h"
#include "dispatch/calls.h"
#include "dispatch/handle_table.h"

namespace velaro::dispatch::testing {
namespace VELARO_FILE_SCOPE {

// Stands in for a database: it notes the words of the calls made on it.
struct Notebook {
  ~Notebook() { closed = true; }
  std::vector<std::string> words;
  // Static, because it is read after the object is gone, and atomic, because a worker may set it
  // while the test thread reads it.
  static inline std::atomic<bool> closed{false};
};

HandleTable<Notebook>& notebooks() {
  static HandleTable<Notebook> table;
  return table;
}

template <class V>
struct NoteArgs {
  wire::StringOf<V> word;
  static constexpr auto fields() { return std::tuple{&NoteArgs::word}; }
};
using Note = wire::Row<1, "LocalDb_note", wire::Mode::async, wire::Module::db, NoteArgs, wire::NoValue,
                       wire::Failure::can_fail>;

// Points at a promise owned by the running test. note() is a plain function and cannot capture
// one, so this must be set before a "wait" call is sent.
std::promise<void>* gate = nullptr;

void note(Notebook& book, std::string word) {
  if (word == "panic") throw Panic("boom");
  // A promise gives out its future once, so each gate serves a single "wait" call. The word is
  // recorded only after the gate opens.
  if (word == "wait") gate->get_future().wait();
  book.words.push_back(std::move(word));
}

struct NoteBinding : Wired<&note> {
  // Tells async_call which table to look the handle up in; receiver() then turns the object found
  // there into the first argument of note().
  static HandleTable<Notebook>& handles() { return notebooks(); }
  static std::reference_wrapper<Notebook> receiver(Notebook& book) { return book; }
};

// Takes a hold and gives it straight back, so asking leaves the count unchanged. When the handle
// is unknown, release() is not reached.
bool registered(std::uint64_t handle) { return notebooks().retain(handle) && notebooks().release(handle); }

class HandleCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    PostBox::instance().open();
    Notebook::closed = false;
    book_ = std::make_shared<Notebook>();
    handle_ = notebooks().add(book_);
  }

  // The app lends a hold to every call.
  void call(std::int64_t port, const std::string& word) {
    ASSERT_TRUE(notebooks().retain(handle_));
    Bytes args = encoded(handle_);
    append(args, encoded(word));
    const ArgumentBytes buffer = raw_arguments(args, static_cast<std::int32_t>(args.size()));
    async_call<Note, NoteBinding>(*pool_, port, buffer.data, buffer.capacity, buffer.length);
  }

  // emplace() destroys the old pool before building the new one, and that destruction finishes the
  // queued jobs. Afterwards the words can be read without a lock.
  void finish_jobs() { pool_.emplace(4); }

  std::optional<WorkerPool> pool_{std::in_place, 4};
  std::shared_ptr<Notebook> book_;
  std::uint64_t handle_ = 0;
};

TEST(HandleTable, HoldsKeepAHandleRegistered) {
  auto book = std::make_shared<Notebook>();
  std::weak_ptr<Notebook> alive = book;
  const std::uint64_t handle = notebooks().add(std::move(book));
  EXPECT_NE(handle, 0u);
  EXPECT_TRUE(notebooks().retain(handle));
  EXPECT_TRUE(notebooks().retain(handle));
  EXPECT_TRUE(notebooks().release(handle));
  EXPECT_TRUE(notebooks().release(handle));
  // The count went 1, 2, 3 and back to 2, 1: the hold from add() is still there, and the next
  // release drops it.
  EXPECT_TRUE(registered(handle));
  EXPECT_TRUE(notebooks().release(handle));
  EXPECT_FALSE(registered(handle));
  // The shared pointer was moved into the table, so the table had the last reference.
  EXPECT_TRUE(alive.expired());
  // Used after its last hold: the value names nothing, and is never issued again.
  EXPECT_FALSE(notebooks().retain(handle));
  EXPECT_FALSE(notebooks().release(handle));
  EXPECT_NE(notebooks().add(std::make_shared<Notebook>()), handle);
}

TEST_F(HandleCalls, CallsOnOneHandleRunOneAtATimeInCallOrder) {
  std::vector<std::string> expected;
  // With four workers, 200 calls would soon get out of order if calls on one handle could overlap.
  for (int i = 0; i < 200; ++i) {
    expected.push_back(std::to_string(i));
    call(i, expected.back());
  }
  finish_jobs();
  EXPECT_EQ(book_->words, expected);
  EXPECT_EQ(PostBox::instance().count(), 200u);
  EXPECT_EQ(PostBox::instance().wait_for(199), message(0, {}));
}

TEST_F(HandleCalls, ACallKeepsTheObjectAliveAfterTheAppLetGo) {
  std::promise<void> running;
  gate = &running;
  call(1, "wait");
  // With this reference and the app's hold gone, only the pending call keeps the notebook alive.
  book_.reset();
  ASSERT_TRUE(notebooks().release(handle_));  // the app's own hold
  EXPECT_FALSE(Notebook::closed);
  running.set_value();
  EXPECT_EQ(PostBox::instance().wait_for(1), message(0, {}));
  // Closed on the worker before the result was posted.
  EXPECT_TRUE(Notebook::closed);
  EXPECT_FALSE(registered(handle_));
}

TEST_F(HandleCalls, APanicGivesTheCallsHoldBack) {
  call(1, "panic");
  EXPECT_EQ(panic_of(PostBox::instance().wait_for(1)), "boom");
  call(2, "next");
  EXPECT_EQ(PostBox::instance().wait_for(2), message(0, {}));
  finish_jobs();
  EXPECT_EQ(book_->words, std::vector<std::string>{"next"});
  // Had the panicking call kept its hold, the handle would still be registered after this release.
  ASSERT_TRUE(notebooks().release(handle_));
  EXPECT_FALSE(registered(handle_));
}

TEST_F(HandleCalls, AnUnknownHandleOrAShortBufferIsAPanicBeforeAnythingRuns) {
  Bytes args = encoded(std::uint64_t{999999});
  append(args, encoded(std::string("x")));
  ArgumentBytes buffer = raw_arguments(args, static_cast<std::int32_t>(args.size()));
  async_call<Note, NoteBinding>(*pool_, 1, buffer.data, buffer.capacity, buffer.length);
  EXPECT_EQ(panic_of(PostBox::instance().wait_for(1)), "no database handle 999999 is registered");

  // Four bytes cannot contain the 8-byte handle, so reading the arguments fails before any lookup.
  buffer = raw_arguments({1, 0, 0, 0}, 4);
  async_call<Note, NoteBinding>(*pool_, 2, buffer.data, buffer.capacity, buffer.length);
  EXPECT_EQ(PostBox::instance().wait_for(2)[0], 3);
  finish_jobs();
  EXPECT_TRUE(book_->words.empty());
  // The app's hold is the only one left.
  ASSERT_TRUE(notebooks().release(handle_));
  EXPECT_FALSE(registered(handle_));
}

}  // namespace
}  // namespace velaro::dispatch::testing
