/*
 * Keeps the state of a page of stickers: a list model over the panel's items, a selecting mode
 * with an ordered list of picked ids, and a batch send. A tap either hands one sticker to the
 * panel's callback or changes the picks, which are mirrored into the list model. Each batch takes
 * a number from a shared counter, and reset() advances that counter, so a suspended batch stops
 * after the send it is waiting for.
 */
#include "screens/composer/sticker_page_model.h"

#include <QPointer>

#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "media/local_sticker_service.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {

// rows_ is built from panel_, because the parameter has been moved from by then; panel_ must
// therefore stay declared before rows_.
StickerPageModel::StickerPageModel(StickerPanel panel, UiHost& ui, QObject* parent)
    : QObject(parent), panel_(std::move(panel)), ui_(ui), rows_(panel_.items, panel_.loadBytes) {
  followLanguage(this, &StickerPageModel::textsChanged);
}

QString StickerPageModel::title() const {
  if (selecting_) return t(QStringLiteral("已选 {p0}"), {{QStringLiteral("p0"), QString::number(picked_.size())}});
  return t(QStringLiteral("我的表情 {p0}/{p1}"), {{QStringLiteral("p0"), QString::number(rows_.count())},
                                                  {QStringLiteral("p1"), QString::number(media::kMaxStickers)}});
}

QString StickerPageModel::hint() const { return t(QStringLiteral("从相册添加，或在聊天里长按图片添加")); }

QString StickerPageModel::selectLabel() const { return t(QStringLiteral("多选")); }

QString StickerPageModel::manageLabel() const { return t(QStringLiteral("管理")); }

QString StickerPageModel::cancelLabel() const { return t(QStringLiteral("取消")); }

QString StickerPageModel::sendLabel() const {
  const QString send = t(QStringLiteral("发送"));
  if (picked_.isEmpty()) return send;
  return send + QStringLiteral(" (") + QString::number(picked_.size()) + QStringLiteral(")");
}

// Keeps picked_ and the marks in the list model in step. It emits nothing; callers emit changed()
// once the rest of their state is set.
void StickerPageModel::setPicked(QStringList picked) {
  picked_ = std::move(picked);
  rows_.setPicked(picked_);
}

void StickerPageModel::leaveSelecting() {
  selecting_ = false;
  setPicked({});
}

void StickerPageModel::refresh() {
  rows_.refresh();
  // Filtering picked_ itself keeps the pick order, which is also the send order.
  QStringList kept;
  for (const QString& id : picked_) {
    if (rows_.itemWithId(id)) kept.append(id);
  }
  if (kept != picked_) setPicked(std::move(kept));
  if (rows_.count() == 0 && selecting_) leaveSelecting();
  emit changed();
}

void StickerPageModel::tap(const QString& stickerId) {
  const std::optional<models::StickerItem> item = rows_.itemWithId(stickerId);
  if (!item) return;
  if (selecting_) {
    if (!sending_) toggle(stickerId);
    return;
  }
  if (panel_.onSend) startDetached(panel_.onSend(*item), QStringLiteral("send sticker"));
}

void StickerPageModel::toggle(const QString& stickerId) {
  // A picked id is removed even at the limit; with nine picked, a tenth is refused and the picks
  // stay as they were.
  QStringList picked = picked_;
  if (!picked.removeOne(stickerId)) {
    if (picked.size() >= kMaxPicked) {
      showSnack(ui_, t(QStringLiteral("最多选 {p0} 个"), {{QStringLiteral("p0"), QString::number(kMaxPicked)}}));
      return;
    }
    picked.append(stickerId);
  }
  setPicked(std::move(picked));
  emit changed();
}

void StickerPageModel::add() {
  if (!selecting_ && panel_.onAdd) panel_.onAdd();
}

void StickerPageModel::manage() {
  if (panel_.onManage) panel_.onManage();
}

void StickerPageModel::startSelecting() {
  if (selecting_ || empty()) return;
  selecting_ = true;
  emit changed();
}

void StickerPageModel::cancelSelecting() {
  if (!selecting_ || sending_) return;
  leaveSelecting();
  emit changed();
}

void StickerPageModel::reset() {
  ++sendRun_;
  // Read before the flags are cleared, so that changed() goes out only when a mode really ended.
  const bool was = selecting_ || sending_;
  sending_ = false;
  leaveSelecting();
  if (was) emit changed();
}

void StickerPageModel::sendPicked() { startDetached(sendPickedNow(), QStringLiteral("send picked stickers")); }

QCoro::Task<void> StickerPageModel::sendPickedNow() {
  // The items are copied before the first suspension, so a refresh() during the batch does not
  // change what is sent.
  QList<models::StickerItem> stickers;
  for (const QString& id : picked_) {
    if (std::optional<models::StickerItem> item = rows_.itemWithId(id)) stickers.append(*item);
  }
  if (stickers.isEmpty() || sending_ || !panel_.onSend) co_return;
  QPointer<StickerPageModel> self(this);
  // If this run is 1 and reset() moves the counter to 2, the loop returns at its next check and
  // leaves the flags alone, since reset() has already cleared them.
  const int run = ++sendRun_;
  sending_ = true;
  emit changed();
  for (const models::StickerItem& item : stickers) {
    co_await panel_.onSend(item);
    // A page that went away sends nothing more.
    if (!self || run != sendRun_) co_return;
  }
  sending_ = false;
  leaveSelecting();
  emit changed();
}

}  // namespace velaro::app

#include "moc_sticker_page_model.cpp"
