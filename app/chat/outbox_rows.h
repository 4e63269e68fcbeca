#pragma once

#include <QList>

#include "media/outbox_entry.h"

namespace velaro::app::chat {

// One row at the end of a chat: a single upload, or an album of four or more.
using OutboxRow = QList<media::OutboxItem>;

// The chat's pending uploads, in queue order, as rows: runs of fewer than
// four stay one row each, longer runs become one album row, and a burning
// item always stands alone and ends the run before it.
QList<OutboxRow> groupOutbox(const QList<media::OutboxItem>& items);

}  // namespace velaro::app::chat
