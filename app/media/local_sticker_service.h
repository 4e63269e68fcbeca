#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "models/sticker.h"
#include "runtime/clock.h"
#include "media/sticker_service.h"
#include "store/local_store.h"
#include "store/watched_write.h"

// The custom stickers of each sub-account: an ordered list in the account,
// the list and every image sealed in the local store, duplicates found by
// content hash, image bytes cached for the process. A list that could not be
// read is never overwritten: changes are refused until a later load works.
// Owned by AppState, main thread only; the store and clock outlive it.
namespace velaro::app::media {

inline constexpr qint64 kMaxStickerBytes = 5'242'880;
inline constexpr qsizetype kMaxStickers = 300;

class LocalStickerService final : public StickerService {
 public:
  // The note hears how each write went (whether the store can write).
  LocalStickerService(LocalStore& store, Clock& clock, std::function<void()> notifyListeners,
                      StoreWriteNote noteWrite = {});

  QCoro::Task<void> load(std::shared_ptr<models::SubAccount> account) override;
  void forget(models::SubAccount& account) override;

  QCoro::Task<models::StickerItem> add(std::shared_ptr<models::SubAccount> account, QByteArray bytes,
                                       QString mime) override;
  QCoro::Task<void> move(std::shared_ptr<models::SubAccount> account, qsizetype from, qsizetype to) override;
  QCoro::Task<void> remove(std::shared_ptr<models::SubAccount> account, QSet<QString> ids) override;
  // None when the file cannot be read (logged; tried again next time).
  QCoro::Task<std::optional<QByteArray>> bytes(std::shared_ptr<models::SubAccount> account,
                                               models::StickerItem item) override;

 private:
  // Refuses every change, before anything changes, while the stored list is unreadable.
  void requireWritable(const models::SubAccount& account) const;
  QCoro::Task<void> save(const std::shared_ptr<models::SubAccount>& account);
  static QString unreadableKey(const models::SubAccount& account);

  LocalStore& store_;
  Clock& clock_;
  std::function<void()> notify_;
  StoreWriteNote noteWrite_;
  QSet<QString> unreadable_;
  QHash<QString, QByteArray> cache_;
};

}  // namespace velaro::app::media
