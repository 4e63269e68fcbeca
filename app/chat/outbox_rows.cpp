/*
 * Collects neighbouring items into a run and flushes it at each burning item, which keeps the
 * queue order.
 */
#include "chat/outbox_rows.h"

namespace velaro::app::chat {

namespace {
constexpr qsizetype kAlbumAt = 4;
}  // namespace

QList<OutboxRow> groupOutbox(const QList<media::OutboxItem>& items) {
  QList<OutboxRow> rows;
  OutboxRow run;
  const auto flush = [&rows, &run] {
    if (run.size() >= kAlbumAt) {
      rows.append(run);
    } else {
      for (const media::OutboxItem& item : run) rows.append({item});
    }
    run.clear();
  };
  for (const media::OutboxItem& item : items) {
    if (item.burn) {
      flush();
      rows.append({item});
    } else {
      run.append(item);
    }
  }
  // The last run has no burning item after it and would otherwise be lost.
  flush();
  return rows;
}

}  // namespace velaro::app::chat
