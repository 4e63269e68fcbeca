#include "services/sweeper.h"

#include "services/blob_layout.h"

namespace velaro::relay {

namespace {

// An upload not finished within a day is dropped with its parts.
constexpr std::int64_t kUploadTime = 86400;

}  // namespace

void sweep(RelayContext& ctx) {
  const std::int64_t now = ctx.clock.now();
  for (;;) {
    const auto expired = ctx.blobs.expired(now, now - kUploadTime, 256);
    for (const auto& id : expired) {
      if (auto record = ctx.blobs.get(id)) {
        ctx.blobs.remove(id);
        ctx.blob_files.remove(id, blob_layout::part_count(record->ct_size));
      }
    }
    if (expired.size() < 256) break;
  }
  ctx.inbox.drop_older_than(now - ctx.settings.retention);
  ctx.groups.drop_older_than(now - ctx.settings.retention);
  ctx.calls.sweep();
}

}  // namespace velaro::relay
