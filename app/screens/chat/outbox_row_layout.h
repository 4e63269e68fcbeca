#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "chat/outbox_rows.h"
#include "media/media_outbox.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One item of an upload row as its cell shows it.
struct OutboxCell {
  QString id;
  double width = 0;
  double height = 0;
  bool visual = false;  // an image or a video
  bool video = false;
  bool failed = false;
  int more = 0;  // further items not shown, on the last cell
  QString name;
  QString sizeText;       // size, and the percentage for an uploading file
  QString percent;        // the chip of an uploading picture, else empty
  bool spinning = false;  // no known progress yet
  double progress = 0;
  int nameLines = 1;           // the file name's line limit
  bool controlCentred = true;  // else 14 px from the right edge
  bool hasPicture = false;
};

// The layout of one upload row: the size of its content, its cells and the
// failure line.
struct OutboxRowLayout {
  double width = 0;
  double height = 0;
  QList<OutboxCell> cells;
  bool failed = false;
  QString status;  // "发送中…", "发送失败" or "发送失败：…"
  double statusWidth = 0;
};

bool uploadFailed(const media::OutboxItem& item);

OutboxRowLayout outboxRowLayout(const chat::OutboxRow& row);
// For QML: width, height, failed, status, statusWidth, cells (each a map of
// the cell's fields).
QVariantMap outboxRowMap(const OutboxRowLayout& layout);
// The right-click menu: retry and delete, for a row with a failed item;
// nothing otherwise.
QList<MenuEntry> outboxMenu(const chat::OutboxRow& row);
// What the menu's entries touch: the failed items, or every item.
QStringList outboxRetryIds(const chat::OutboxRow& row);
QStringList outboxRemoveIds(const chat::OutboxRow& row);
// The menu for QML: each entry a map of label, icon and destructive.
QVariantList outboxMenuMaps(const chat::OutboxRow& row);
// The menu's entry chosen: 0 retries the failed items, 1 removes them all.
void runOutboxMenu(media::MediaOutbox& outbox, const chat::OutboxRow& row, int entry);
// What tells a changed upload row: each item's id, state, progress and error.
std::string outboxRowContent(const chat::OutboxRow& row);

}  // namespace velaro::app
