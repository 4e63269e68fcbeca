#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "models/accounts.h"
#include "models/favorites.h"
#include "models/message.h"

// Favorites and notes of the sub-accounts: copies of chat messages and their
// media that outlive the chat and the relay's blobs. The favorites live on
// the sub-accounts; the service reads, writes and looks them up. Owned by
// AppState for the life of the process, main thread only; every operation
// names the sub-account it works on.
namespace velaro::app::favorites {

using AccountPtr = std::shared_ptr<models::SubAccount>;

// Callers compare the order: failed is the greatest.
enum class FavAddResult { added, duplicate, failed };

// The kinds of favorites that the favorites screens filter by.
enum class FavFilter { link, media, file, audio, note, location };
bool matches(FavFilter filter, models::FavKind kind);

class FavoriteService {
 public:
  virtual ~FavoriteService() = default;

  // Reads the account's favorites; logs and swallows failures. A list that
  // cannot be read leaves the account read-only until a later load.
  virtual QCoro::Task<void> load(AccountPtr account) = 0;
  // The messages as one favorite: one keeps its own kind, several make an
  // album. Never throws.
  virtual QCoro::Task<FavAddResult> addMessages(AccountPtr account, models::FavSource source,
                                                QList<models::Message> messages) = 0;
  // One message of the media viewer, as its own kind. Never throws.
  virtual QCoro::Task<FavAddResult> addViewerEntry(AccountPtr account, models::FavSource source,
                                                   models::Message message) = 0;
  // A received note (a note pack's bytes) as a note favorite; with a source,
  // the same note of the same message twice is a duplicate. Never throws.
  virtual QCoro::Task<FavAddResult> addNoteFromBytes(AccountPtr account, QByteArray pack,
                                                     std::optional<models::FavSource> source = std::nullopt) = 0;
  // The note editor's save: files the note references are written first
  // (and stay, whatever follows); an empty note deletes an existing item
  // (keeping its files) and writes nothing for a new one.
  virtual QCoro::Task<models::FavItem> saveNote(AccountPtr account, models::NoteDoc note,
                                                std::optional<models::FavItem> existing,
                                                std::map<QString, QByteArray> newFiles) = 0;
  // Deletes the named note files that no favorite uses.
  virtual QCoro::Task<void> dropNoteFiles(AccountPtr account, QSet<QString> names) = 0;
  // The item with the flag; stored again when it is stored, never added.
  virtual QCoro::Task<models::FavItem> setNotePublic(AccountPtr account, models::FavItem item, bool isPublic) = 0;
  // Removes the favorite of that id with its files (unless kept); save
  // errors reach the caller and leave the list as it was.
  virtual QCoro::Task<void> remove(AccountPtr account, models::FavItem item, bool keepFiles = false) = 0;
  // Takes a recalled message out of the favorites made from it in that chat
  // (a message id alone is no proof: any member may send one).
  virtual QCoro::Task<void> dropRecalled(AccountPtr account, models::FavChatKind chatKind, QString chatId,
                                         QString messageId) = 0;
  // New outgoing messages that send the favorite again.
  virtual QCoro::Task<QList<models::Message>> toForwardable(AccountPtr account, models::FavItem item) = 0;
  // The plaintext of a favorite's media.
  virtual QCoro::Task<QByteArray> openMedia(AccountPtr account, models::FavMedia media) = 0;
  // The plaintext as a file in a new temporary folder, which the caller owns.
  virtual QCoro::Task<QString> openMediaFile(AccountPtr account, models::FavMedia media) = 0;
  // The bytes of a note's image or audio file.
  virtual QCoro::Task<QByteArray> openNoteFile(AccountPtr account, QString name) = 0;

  // Lookups in list order; an item without a source never matches.
  // A favorite of exactly these messages (same ids in the same order) and kind.
  bool contains(const models::SubAccount& account, models::FavChatKind chatKind, const QString& chatId,
                const QList<QString>& messageIds, models::FavKind kind) const;
  // Whether any favorite of the chat was made from the message.
  bool hasMessage(const models::SubAccount& account, models::FavChatKind chatKind, const QString& chatId,
                  const QString& messageId) const;
  // Every favorite that contains would find.
  QList<models::FavItem> itemsFor(const models::SubAccount& account, models::FavChatKind chatKind,
                                  const QString& chatId, const QList<QString>& messageIds,
                                  models::FavKind kind) const;
  // Every favorite of the chat made from at least one of the messages.
  QList<models::FavItem> itemsTouching(const models::SubAccount& account, models::FavChatKind chatKind,
                                       const QString& chatId, const QList<QString>& messageIds) const;
  // The favorites of the filter whose texts hold the trimmed query (any
  // case), the most recently updated first.
  QList<models::FavItem> list(const models::SubAccount& account, std::optional<FavFilter> filter = std::nullopt,
                              const QString& query = {}) const;
  // The public notes for the profile feed, the most recently updated first.
  QList<models::FavItem> publicNotes(const models::SubAccount& account) const;
  static constexpr qsizetype kMaxPublicNotes = 50;
};

// Only where a state is made without the start-up's services: nothing is
// read or written, and nothing can be added.
class NoFavoriteService final : public FavoriteService {
 public:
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
};

}  // namespace velaro::app::favorites
