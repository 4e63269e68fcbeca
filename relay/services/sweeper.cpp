#include "services/sweeper.h"

#include "services/blob_layout.h"

namespace velaro::relay {

void sweep(RelayContext& ctx) {
  const std::int64_t now = ctx.clock.now();
  for (;;) {
    const auto expired = ctx.blobs.expired(now, 256);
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
}

}  // namespace velaro::relay
