/*
 * Shares one counter and one failure slot among a few worker coroutines, each taking the next
 * index when its last task ends.
 */
#include "services/moments/limited_pool.h"

#include <QList>
#include <algorithm>
#include <exception>
#include <memory>

#include "runtime/pending.h"

namespace velaro::app::moments {
namespace {

struct LimitedPoolTurns {
  qsizetype next = 0;
  std::exception_ptr failure;
};

QCoro::Task<void> limitedPoolWorker(std::shared_ptr<LimitedPoolTurns> turns, qsizetype count,
                                    std::function<QCoro::Task<void>(qsizetype)> task) {
  while (!turns->failure && turns->next < count) {
    // The index is taken before any suspension, so no two workers get the same one.
    const qsizetype index = turns->next++;
    try {
      QCoro::Task<void> running = task(index);
      co_await std::move(running);
    } catch (...) {
      if (!turns->failure) turns->failure = std::current_exception();
    }
  }
}

}  // namespace

QCoro::Task<void> runLimited(qsizetype count, qsizetype width, std::function<QCoro::Task<void>(qsizetype)> task) {
  auto turns = std::make_shared<LimitedPoolTurns>();
  QList<Pending<>> workers;
  // With count 10 and width 4 this starts four workers; count 0 starts none.
  for (qsizetype i = 0; i < std::min(width, count); ++i) workers.append(Pending<>::of(limitedPoolWorker(turns, count, task)));
  // Waiting for every worker comes before the rethrow.
  for (const Pending<>& worker : workers) co_await worker.settled();
  if (turns->failure) std::rethrow_exception(turns->failure);
}

}  // namespace velaro::app::moments
