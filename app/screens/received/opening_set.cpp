/*
 * Lets one opening per id run at a time, holding the id in the set until the awaited work ends.
 */
#include "screens/received/opening_set.h"

#include <exception>

namespace velaro::app {

QCoro::Task<void> OpeningSet::guard(QPointer<OpeningSet> set, QString id, std::function<QCoro::Task<void>()> open) {
  if (!set || set->ids_.contains(id)) co_return;
  set->ids_.insert(id);
  emit set->changed();
  std::exception_ptr failure;
  try {
    co_await open();
  } catch (...) {
    // The failure is kept so that the id is released before it is rethrown.
    failure = std::current_exception();
  }
  if (set) set->end(id);
  if (failure) std::rethrow_exception(failure);
}

void OpeningSet::end(const QString& id) {
  if (ids_.remove(id)) emit changed();
}

}  // namespace velaro::app
