/*
 * Turns a row of outbox items into plain values for its view: sizes, cells, status text, a
 * right-click menu and a string that tells changes. outboxRowLayout measures the row and fills its
 * cells through cellOf, and outboxRowMap turns the result into maps. The menu functions share one
 * rule, that a row without a failed upload has no menu, and runOutboxMenu depends on the order in
 * which outboxMenu lists its entries. No state is kept here, so each call reflects the row it is
 * given.
 */
#include "screens/chat/outbox_row_layout.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

#include "l10n/localisation.h"
#include "screens/bubble/media_text.h"

namespace velaro::app {
namespace {

constexpr double kRowWidth = 240;
// Two cells side by side leave 2 of the row's width: 240 - 2 * 119.
constexpr double kGridCell = 119;
constexpr qsizetype kGridCells = 4;
constexpr double kMinStatusWidth = 220;

bool isVisual(const media::OutboxItem& item) {
  return item.mime.startsWith(QLatin1String("image/")) || item.mime.startsWith(QLatin1String("video/"));
}

// The aspect is width over height. A missing, zero or negative one falls back to 240 x 180 before
// anything divides by it.
std::pair<double, double> singleSize(const media::OutboxItem& item) {
  if (!isVisual(item)) return {kRowWidth, 72};
  if (!item.aspect || *item.aspect <= 0) return {kRowWidth, 180};
  const double aspect = *item.aspect;
  // From 0.75 up the width is fixed, so 1.5 gives 240 x 160; below it the height is, so 0.5 gives
  // 160 x 320. At 0.75 both formulas give 240 x 320, so the size does not jump there.
  if (aspect >= 0.75) return {kRowWidth, kRowWidth / aspect};
  return {320 * aspect, 320};
}

// Rounded down, so 0.999 shows as 99% and 100% waits until the progress reaches 1.
QString percentOf(double progress) { return QString::number(static_cast<int>(std::floor(progress * 100))) + "%"; }

OutboxCell cellOf(const media::OutboxItem& item, double width, double height, int more) {
  // An uploading item whose progress is not yet known counts as not uploading here: its cell
  // spins, its progress is 0 and no percentage is shown.
  const bool uploading = item.state == media::OutboxState::uploading && item.progress.has_value();
  OutboxCell cell{.id = item.id, .width = width, .height = height, .visual = isVisual(item),
                  .video = item.mime.startsWith(QLatin1String("video/")), .failed = uploadFailed(item), .more = more,
                  .name = item.name};
  cell.sizeText = formatSize(item.size);
  // A file carries its percentage behind the size, while a picture or video gets it in the
  // separate chip text.
  if (uploading && !cell.visual) cell.sizeText += QStringLiteral(" · ") + percentOf(*item.progress);
  if (uploading && cell.visual && !cell.failed) cell.percent = percentOf(*item.progress);
  cell.spinning = !uploading;
  cell.progress = uploading ? *item.progress : 0;
  // The limit of 100 separates a lone file, 72 high with one name line and the control at the
  // side, from a grid cell, 119 high with three lines and a centred control.
  cell.nameLines = height >= 100 ? 3 : 1;
  cell.controlCentred = cell.visual || height >= 100;
  cell.hasPicture = !item.poster.isEmpty() || !item.thumb.isEmpty();
  return cell;
}

}  // namespace

bool uploadFailed(const media::OutboxItem& item) { return item.state == media::OutboxState::failed; }

OutboxRowLayout outboxRowLayout(const chat::OutboxRow& row) {
  OutboxRowLayout layout;
  if (row.isEmpty()) return layout;
  if (row.size() == 1) {
    const auto [width, height] = singleSize(row.first());
    layout.width = width;
    layout.height = height;
    layout.cells.append(cellOf(row.first(), width, height, 0));
  } else {
    layout.width = kRowWidth;
    layout.height = 180;
    // A row of more than four items still gets four cells; the rest are just counted.
    const qsizetype shown = std::min(row.size(), kGridCells);
    for (qsizetype i = 0; i < shown; ++i) {
      // Seven items put 3 on the fourth cell; exactly four put 0 there.
      const int more = i == kGridCells - 1 ? static_cast<int>(row.size() - kGridCells) : 0;
      layout.cells.append(cellOf(row[i], kGridCell, kGridCell, more));
    }
  }
  // One failed item is enough to mark the whole row as failed, even while others are still
  // uploading.
  layout.failed = std::ranges::any_of(row, uploadFailed);
  if (layout.failed) {
    // The first error text in row order stands for the row, and later ones are not shown. Without
    // any, the status is the plain failure text.
    const auto withError = std::ranges::find_if(row, [](const media::OutboxItem& item) { return !item.error.isEmpty(); });
    layout.status = withError == row.end() ? t(QStringLiteral("发送失败"))
                                           : t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), withError->error}});
    // A narrow portrait picture would squeeze the failure line: at 160 wide the line still gets
    // 220, while a 240 wide row keeps 240.
    layout.statusWidth = std::max(layout.width, kMinStatusWidth);
  } else {
    layout.status = t(QStringLiteral("发送中…"));
    layout.statusWidth = layout.width;
  }
  return layout;
}

QVariantMap outboxRowMap(const OutboxRowLayout& layout) {
  QVariantList cells;
  for (const OutboxCell& cell : layout.cells) {
    cells.append(QVariantMap{{"id", cell.id},           {"width", cell.width},         {"height", cell.height},
                             {"visual", cell.visual},   {"video", cell.video},         {"failed", cell.failed},
                             {"more", cell.more},       {"name", cell.name},           {"sizeText", cell.sizeText},
                             {"percent", cell.percent}, {"spinning", cell.spinning},   {"progress", cell.progress},
                             {"nameLines", cell.nameLines}, {"controlCentred", cell.controlCentred},
                             {"hasPicture", cell.hasPicture}});
  }
  return {{"width", layout.width},   {"height", layout.height},           {"failed", layout.failed},
          {"status", layout.status}, {"statusWidth", layout.statusWidth}, {"cells", cells}};
}

QList<MenuEntry> outboxMenu(const chat::OutboxRow& row) {
  // This also covers an empty row, for which none_of is true.
  if (std::ranges::none_of(row, uploadFailed)) return {};
  // The wording follows the number of items in the row, not the number that failed.
  const bool several = row.size() > 1;
  return {{.label = t(several ? QStringLiteral("全部重试") : QStringLiteral("重试")), .icon = QStringLiteral("refresh")},
          {.label = t(several ? QStringLiteral("全部删除") : QStringLiteral("删除")), .icon = QStringLiteral("delete"),
           .destructive = true}};
}

QStringList outboxRetryIds(const chat::OutboxRow& row) {
  QStringList ids;
  for (const media::OutboxItem& item : row) {
    if (uploadFailed(item)) ids.append(item.id);
  }
  return ids;
}

QStringList outboxRemoveIds(const chat::OutboxRow& row) {
  QStringList ids;
  for (const media::OutboxItem& item : row) ids.append(item.id);
  return ids;
}

QVariantList outboxMenuMaps(const chat::OutboxRow& row) {
  QVariantList entries;
  for (const MenuEntry& entry : outboxMenu(row)) {
    entries.append(QVariantMap{{QStringLiteral("label"), entry.label},
                               {QStringLiteral("icon"), entry.icon},
                               {QStringLiteral("destructive"), entry.destructive}});
  }
  return entries;
}

void runOutboxMenu(media::MediaOutbox& outbox, const chat::OutboxRow& row, int entry) {
  // The menu is worked out again from the row as it is now, so a choice made after the failure has
  // cleared finds an empty menu and does nothing.
  if (entry < 0 || outboxMenu(row).size() <= entry) return;
  // The ids are gathered before the outbox is touched, so the loop does not read the row while
  // retries or removals are under way. Removal takes in items that have not failed too.
  const QStringList ids = entry == 0 ? outboxRetryIds(row) : outboxRemoveIds(row);
  for (const QString& id : ids) {
    if (entry == 0) {
      outbox.retry(id);
    } else {
      outbox.remove(id);
    }
  }
}

std::string outboxRowContent(const chat::OutboxRow& row) {
  std::string content;
  for (const media::OutboxItem& item : row) {
    content += QStringLiteral("%1|%2|%3|%4\n")
                   .arg(item.id)
                   .arg(static_cast<int>(item.state))
                   .arg(item.progress.value_or(-1))
                   .arg(item.error)
                   .toStdString();
  }
  return content;
}

}  // namespace velaro::app
