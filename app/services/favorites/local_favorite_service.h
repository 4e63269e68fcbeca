#pragma once

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QString>
#include <functional>

#include "media/file_transfer.h"
#include "runtime/clock.h"
#include "services/favorites/favorite_service.h"
#include "store/local_store.h"
#include "store/watched_write.h"

// The favorite service over the local store: one sealed favorites file per
// sub-account ({"items": [...]}) and a favorites folder with one copy per
// attachment (the cached ciphertext as it is, still under the attachment's
// own key). Runs on the UI loop, starts no thread or timer; calls still
// running when it is destroyed must not resume (AppState awaits its work
// before it goes).
namespace velaro::app::favorites {

// What the service takes from the application state.
struct FavoriteServiceDeps {
  LocalStore& store;
  Clock& clock;
  // The screens' notification; it also marks the state dirty.
  std::function<void()> notify;
  // The attachment's ciphertext in the identity's blob cache, downloaded and
  // checked when missing; its path.
  std::function<QCoro::Task<QString>(AccountPtr, MediaInfo)> cacheMedia;
  // The file transfer; null without a relay connection.
  std::function<FileTransfer*()> files;
  // A new private temporary folder that the caller owns.
  std::function<QCoro::Task<QString>()> newTempDir;
  // Hears how each write of the store went (whether it can write).
  StoreWriteNote noteWrite;
};

class LocalFavoriteService final : public FavoriteService {
 public:
  // Ciphertexts above this are opened through a temporary file.
  static constexpr qint64 kInMemoryOpenBytes = 33'554'432;
  // The most a note may carry when it is sent, files and pack alike.
  static constexpr qint64 kMaxNoteBytes = 209'715'200;

  explicit LocalFavoriteService(FavoriteServiceDeps deps);

  QCoro::Task<void> load(AccountPtr account) override;
  QCoro::Task<FavAddResult> addMessages(AccountPtr account, models::FavSource source,
                                        QList<models::Message> messages) override;
  QCoro::Task<FavAddResult> addViewerEntry(AccountPtr account, models::FavSource source,
                                           models::Message message) override;
  QCoro::Task<FavAddResult> addNoteFromBytes(AccountPtr account, QByteArray pack,
                                             std::optional<models::FavSource> source = std::nullopt) override;
  QCoro::Task<models::FavItem> saveNote(AccountPtr account, models::NoteDoc note, std::optional<models::FavItem> existing,
                                        std::map<QString, QByteArray> newFiles) override;
  QCoro::Task<void> dropNoteFiles(AccountPtr account, QSet<QString> names) override;
  QCoro::Task<models::FavItem> setNotePublic(AccountPtr account, models::FavItem item, bool isPublic) override;
  QCoro::Task<void> remove(AccountPtr account, models::FavItem item, bool keepFiles = false) override;
  QCoro::Task<void> dropRecalled(AccountPtr account, models::FavChatKind chatKind, QString chatId,
                                 QString messageId) override;
  QCoro::Task<QList<models::Message>> toForwardable(AccountPtr account, models::FavItem item) override;
  QCoro::Task<QByteArray> openMedia(AccountPtr account, models::FavMedia media) override;
  QCoro::Task<QString> openMediaFile(AccountPtr account, models::FavMedia media) override;
  QCoro::Task<QByteArray> openNoteFile(AccountPtr account, QString name) override;

  // The files the items use: their media copies and their notes' attachments.
  static QSet<QString> referencedFiles(const QList<models::FavItem>& items);

 private:
  QCoro::Task<FavAddResult> add(AccountPtr account, models::FavSource source, QList<models::Message> messages,
                                models::FavKind kind);
  // Refused with "favorites not loaded" while the stored list is unreadable.
  QCoro::Task<void> save(AccountPtr account);
  // Saves; a failure first undoes the change in memory, then passes on.
  QCoro::Task<void> saveOrUndo(AccountPtr account, std::function<void()> undo);
  // Logs and swallows a failure; a missing file is none.
  QCoro::Task<void> deleteFile(AccountPtr account, QString name);
  QCoro::Task<MediaInfo> freshMedia(AccountPtr account, models::FavMedia media);
  // The note uploaded as a note pack.
  QCoro::Task<MediaInfo> uploadNote(AccountPtr account, models::NoteDoc note);
  FileTransfer& files(const QString& missingText) const;
  models::Time now() const;
  bool isLoaded(const models::SubAccount& account) const;
  static QString accountKey(const models::SubAccount& account);
  static qsizetype indexOfItem(const QList<models::FavItem>& items, const QString& id);
  static void removeItem(QList<models::FavItem>& items, const QString& id);
  // Replaces the item of the same id, or appends it; saves, and undoes that on a failure.
  QCoro::Task<void> replaceOrAppend(AccountPtr account, models::FavItem item);

  FavoriteServiceDeps deps_;
  // Accounts whose favorites file could not be read at their last load.
  QSet<QString> notLoaded_;
};

}  // namespace velaro::app::favorites
