/*
 * Turns a row of uploads into tile sizes and states, into the map QML reads, and into the sheet
 * for a tapped tile. phoneOutboxLayout() decides which ids each tile stands for, and
 * phoneOutboxMenu() builds that layout again, so a tile index means the same in both only for the
 * same row. A tap builds its menu first, then waits for the sheet, and the answer runs on the ids
 * stored in that menu.
 */
#include "screens/chat/phone_outbox_row.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QVariantList>
#include <algorithm>
#include <cmath>

#include "chat_actions/message_menu.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/chat/outbox_row_layout.h"

namespace velaro::app {
namespace {

constexpr double kPhoneRowWidth = 220;
constexpr double kPhoneTile = 109;
// Two tiles and this gap make up the row width: 109 + 2 + 109 = 220. Change the three together.
constexpr double kPhoneTileGap = 2;
constexpr qsizetype kPhoneTiles = 4;

QByteArray uploadPicture(const media::OutboxItem& item) { return item.thumb.isEmpty() ? item.poster : item.thumb; }

// Width over height: the outbox's, else the picture's own.
std::optional<double> uploadAspect(const media::OutboxItem& item, const QByteArray& picture) {
  // A missing, zero or negative aspect falls through to measuring the picture.
  if (item.aspect && *item.aspect > 0) return item.aspect;
  QByteArray bytes = picture;
  QBuffer buffer(&bytes);
  // size() asks the image header without decoding the pixels. Bytes it can't read give an invalid
  // size, which the next check turns into no aspect, and which also keeps the division from a zero
  // height.
  const QSize size = QImageReader(&buffer).size();
  if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
  return static_cast<double>(size.width()) / size.height();
}

std::optional<double> uploadProgress(const media::OutboxItem& item) {
  // An upload in another state gives no progress, even if the item still carries a number.
  if (item.state != media::OutboxState::uploading || !item.progress) return std::nullopt;
  return std::clamp(*item.progress, 0.0, 1.0);
}

PhoneOutboxTile phoneTileOf(const media::OutboxItem& item, double width, double height, double statusSize) {
  PhoneOutboxTile tile{.ids = {item.id}, .width = width, .height = height, .thumb = uploadPicture(item),
                       .video = item.mime.startsWith(QLatin1String("video/"))};
  tile.failed = uploadFailed(item);
  if (!tile.failed) tile.progress = uploadProgress(item);
  // Rounded down, so 0.999 reads "99%" and "100%" needs a full 1.0.
  if (tile.progress) tile.percent = QString::number(static_cast<int>(std::floor(*tile.progress * 100))) + "%";
  tile.statusSize = statusSize;
  return tile;
}

}  // namespace

PhoneOutboxLayout phoneOutboxLayout(const chat::OutboxRow& row) {
  PhoneOutboxLayout layout;
  if (row.isEmpty()) return layout;
  layout.width = kPhoneRowWidth;
  if (row.size() == 1) {
    const media::OutboxItem& item = row.first();
    const QByteArray picture = uploadPicture(item);
    // Without a picture a recorded aspect is ignored too, and the row takes the fixed height of
    // 165.
    const std::optional<double> aspect = picture.isEmpty() ? std::nullopt : uploadAspect(item, picture);
    // The height follows the aspect within limits: 1.0 gives 220, 0.5 would give 440 and is cut to
    // 280, and 4.0 would give 55 and is raised to 110.
    layout.height = aspect ? std::clamp(kPhoneRowWidth / *aspect, 110.0, 280.0) : 165;
    layout.tiles.append(phoneTileOf(item, kPhoneRowWidth, layout.height, 48));
    layout.label = t(uploadFailed(item) ? QStringLiteral("发送失败") : QStringLiteral("发送中…"));
    return layout;
  }
  layout.album = true;
  // The fourth tile stands for the rest once there are five or more.
  const qsizetype shown = std::min(row.size(), kPhoneTiles);
  for (qsizetype i = 0; i < shown; ++i) {
    // The fourth tile stands for the rest only if more than itself is left: with four items, i = 3
    // leaves one and it stays a plain tile.
    const bool rest = i == kPhoneTiles - 1 && row.size() - i > 1;
    PhoneOutboxTile tile = phoneTileOf(row[i], kPhoneTile, kPhoneTile, 40);
    if (rest) {
      tile.ids.clear();
      for (qsizetype j = i; j < row.size(); ++j) tile.ids.append(row[j].id);
      // The count includes the fourth item, which lies under the veil: six items show "+3".
      tile.more = static_cast<int>(row.size() - i);
      tile.veil = 0.45;
      // phoneTileOf() filled in the state of the fourth item alone. It is cleared here, because
      // the corner marks below speak for all the items of this tile, and both marks can be set at
      // once.
      tile.failed = false;
      tile.progress.reset();
      tile.percent.clear();
      tile.statusSize = 28;
      tile.sendingMark = std::any_of(row.begin() + i, row.end(), [](const auto& item) { return !uploadFailed(item); });
      tile.failedMark = std::any_of(row.begin() + i, row.end(), uploadFailed);
    }
    layout.tiles.append(std::move(tile));
  }
  // Two tiles to a line, rounded up: two tiles take one line, 109 high, and three take two lines,
  // 220 high.
  const qsizetype lines = (shown + 1) / 2;
  layout.height = lines * kPhoneTile + (lines - 1) * kPhoneTileGap;
  layout.label = t(QStringLiteral("发送中…"));
  return layout;
}

QVariantMap phoneOutboxMap(const PhoneOutboxLayout& layout) {
  QVariantList tiles;
  for (const PhoneOutboxTile& tile : layout.tiles) {
    // first() needs a tile with at least one id, which phoneOutboxLayout() gives each tile. The
    // rest tile goes by the id of the fourth item.
    tiles.append(QVariantMap{{"id", tile.ids.first()},   {"width", tile.width},
                             {"height", tile.height},    {"thumb", tile.thumb},
                             {"video", tile.video},      {"veil", tile.veil},
                             {"more", tile.more},        {"failed", tile.failed},
                             {"progress", tile.progress.value_or(-1)}, {"percent", tile.percent},
                             {"statusSize", tile.statusSize},          {"sendingMark", tile.sendingMark},
                             {"failedMark", tile.failedMark}});
  }
  return {{"width", layout.width}, {"height", layout.height}, {"album", layout.album},
          {"label", layout.label}, {"tiles", tiles}};
}

PhoneOutboxMenu phoneOutboxMenu(const chat::OutboxRow& row, int tile) {
  const PhoneOutboxLayout layout = phoneOutboxLayout(row);
  // An index outside the tiles, or an empty row, gives a menu without actions, and
  // askPhoneOutboxTile() then opens no sheet.
  if (tile < 0 || tile >= layout.tiles.size()) return {};
  const QStringList& ids = layout.tiles[tile].ids;
  QStringList failed;
  for (const media::OutboxItem& item : row) {
    if (ids.contains(item.id) && uploadFailed(item)) failed.append(item.id);
  }
  const auto action = [](const char16_t* id, const char* icon, const char* label, bool destructive) {
    return MessageAction{QString::fromUtf16(id), QString::fromUtf8(icon), t(QString::fromUtf8(label)), destructive};
  };
  // Failed items come first: on a rest tile with two failed and one sending, the sheet offers to
  // retry or remove the two and leaves the third alone.
  if (!failed.isEmpty()) {
    const bool several = failed.size() > 1;
    return {{action(u"retry", "↻", several ? "全部重试" : "重试", false),
             action(u"remove", "🗑", several ? "全部删除" : "删除", true)},
            failed};
  }
  return {{action(u"outbox-cancel", "✕", ids.size() > 1 ? "全部删除" : "取消发送", true)}, ids};
}

void runPhoneOutboxChoice(media::MediaOutbox& outbox, const PhoneOutboxMenu& menu, const QString& choice) {
  // The loop below removes on anything but "retry", so a choice the menu did not offer has to stop
  // here.
  const bool offered = std::ranges::any_of(menu.actions, [&](const MessageAction& a) { return a.id == choice; });
  if (!offered) return;
  for (const QString& id : menu.ids) {
    if (choice == u"retry") {
      outbox.retry(id);
    } else {
      // Serves both "remove" and "outbox-cancel".
      outbox.remove(id);
    }
  }
}

namespace {

// The menu is held by value, so it survives the wait for the answer. The menu host and the outbox
// are references and must outlive the open sheet.
QCoro::Task<void> askOutboxTile(QPointer<QObject> list, MessageMenuHost& menus, media::MediaOutbox& outbox,
                                PhoneOutboxMenu menu, QPointF at) {
  const std::optional<QString> chosen = co_await menus.actionMenu(at, menu.actions);
  // The sheet acts on the items it was opened for, while the list is there.
  if (list && chosen) runPhoneOutboxChoice(outbox, menu, *chosen);
}

}  // namespace

void askPhoneOutboxTile(QObject* list, MessageMenuHost& menus, media::MediaOutbox& outbox, const chat::OutboxRow& row,
                        int tile, QPointF at) {
  if (row.isEmpty()) return;
  PhoneOutboxMenu menu = phoneOutboxMenu(row, tile);
  if (menu.actions.isEmpty()) return;
  startDetached(askOutboxTile(list, menus, outbox, std::move(menu), at), QStringLiteral("upload sheet"));
}

}  // namespace velaro::app
