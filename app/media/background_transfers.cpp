/*
 * Counts running transfers by the lifetime of Counted objects and calls the hook on the first
 * start and the last end.
 */
#include "media/background_transfers.h"

namespace velaro::app::media {

BackgroundTransfers& BackgroundTransfers::instance() {
  static BackgroundTransfers shared;
  return shared;
}

BackgroundTransfers::Counted::Counted(BackgroundTransfers& counter) : owner(counter) {
  if (++owner.running_ == 1 && owner.hook_) owner.hook_(true);
}

// Runs for a failed task too, so the count cannot stick.
BackgroundTransfers::Counted::~Counted() {
  if (--owner.running_ == 0 && owner.hook_) owner.hook_(false);
}

}  // namespace velaro::app::media
