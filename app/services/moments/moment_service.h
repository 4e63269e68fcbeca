#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "models/moment_payloads.h"
#include "runtime/clock.h"
#include "services/moments/moment_ports.h"

// Moments: posts of a text and up to 9 pictures or videos that a sub-account
// shows to friends it picks. The content is one encrypted blob on the relay;
// each viewer gets its key in a 1:1 system message of kind "moment", and
// likes, comments and deletes travel the same way between the author and one
// viewer. Everything lives in the sub-accounts (moments, unseen, notices) and
// in their sealed moments file. Owned by the application state, UI loop only.
namespace velaro::app::moments {

// A picked file; its bytes are read only when its upload starts.
struct MomentFile {
  std::function<QCoro::Task<QByteArray>()> reader;
  QString name;
  QString mime;
  QString path;  // empty when it is not on disk
};

class MomentService {
 public:
  static constexpr qsizetype kMaxText = 2000;
  static constexpr qsizetype kMaxMedia = 9;
  static constexpr qsizetype kMaxViewers = 50;
  static constexpr qsizetype kMaxComment = 500;
  static constexpr qsizetype kMaxNotices = 200;

  MomentService(std::unique_ptr<MomentPorts> ports, Clock& clock);

  // Publishing and receiving
  // Reads the account's record; a failed read is logged, and the record is
  // then never written over during this run.
  QCoro::Task<void> load(AccountPtr account);
  // Fetches every received moment whose content or media are missing.
  QCoro::Task<void> refresh(AccountPtr account);
  // Viewers are ignored for a public moment: every friend that can be sent to sees it.
  QCoro::Task<models::Moment> publish(AccountPtr account, QList<MomentFile> files, bool isPublic, QString text,
                                      QList<FriendPtr> viewers);
  static QList<FriendPtr> publicViewers(const models::SubAccount& account);
  // One delivery pass over the viewers whose key has not gone out; the retry.
  QCoro::Task<void> sendKeys(AccountPtr account, QString momentId);
  // A received key, action or delete; false for a payload that is none of them.
  QCoro::Task<bool> onKey(AccountPtr account, FriendPtr contact, Inbound inner);
  // Fetched moments of the account and its current friends, newest first.
  static QList<models::Moment> timeline(const models::SubAccount& account);
  void markSeen(AccountPtr account);
  static bool alive(const models::SubAccount& account, const models::Moment& moment);

  // Interactions, deletion and notices
  QCoro::Task<void> like(AccountPtr account, models::Moment moment, bool on);
  // peer: on an own moment, the viewer whose thread it joins.
  QCoro::Task<models::MomentComment> comment(AccountPtr account, models::Moment moment, QString text,
                                             std::optional<QString> peer = {}, std::optional<QString> re = {});
  QCoro::Task<void> uncomment(AccountPtr account, models::Moment moment, models::MomentComment comment);
  // Tells every viewer that got the key, then deletes the blobs and the moment.
  QCoro::Task<void> remove(AccountPtr account, models::Moment moment);
  // Someone else's moment goes from the timeline for good.
  QCoro::Task<void> hide(AccountPtr account, models::Moment moment);
  static QList<models::MomentComment> comments(const models::SubAccount& account, const models::Moment& moment);
  static QList<QString> likers(const models::SubAccount& account, const models::Moment& moment);
  static QList<models::MomentNotice> notices(const models::SubAccount& account);
  static qsizetype unreadNotices(const models::SubAccount& account);
  static qsizetype badge(const models::SubAccount& account);
  void markNoticesRead(AccountPtr account);
  static std::optional<models::Moment> momentOf(const models::SubAccount& account, const models::MomentNotice& notice);
  // Why the friend cannot be picked as a viewer, or none.
  static std::optional<QString> blocker(const models::Friend& contact);

  // The feed service saves the moments it changes through this.
  QCoro::Task<void> saveQuietly(AccountPtr account);

 private:
  QCoro::Task<void> save(AccountPtr account);
  QCoro::Task<void> uploadMedia(AccountPtr account, MomentFile file, std::shared_ptr<QList<MediaInfo>> uploaded,
                                qsizetype index);
  QCoro::Task<void> sendKey(AccountPtr account, QString momentId, QByteArray payload, QString sid,
                            std::shared_ptr<bool> stop);
  QCoro::Task<void> fetch(AccountPtr account, QString momentId, QString author);
  QCoro::Task<void> fetchContent(AccountPtr account, QString momentId, QString author);
  QCoro::Task<void> fetchMedia(AccountPtr account, QString momentId, QString author);
  QCoro::Task<void> deleteCachedMedia(AccountPtr account, QList<MediaInfo> media);
  QCoro::Task<bool> onAction(AccountPtr account, FriendPtr contact, models::MomentAction action);
  QCoro::Task<bool> onDelete(AccountPtr account, FriendPtr contact, QString momentId);
  QCoro::Task<void> send(AccountPtr account, FriendPtr contact, QByteArray payload,
                         std::optional<models::Moment> moment);
  void checkAlive(const models::SubAccount& account, const models::Moment& moment) const;
  models::Time now() const;

  std::unique_ptr<MomentPorts> ports_;
  Clock& clock_;
  QSet<QString> fetching_;    // uid, a blank and the moment id
  QSet<QString> loadFailed_;  // uids
};

// The account's moment with that id and author, or null.
models::Moment* findMoment(models::SubAccount& account, const QString& id, const QString& author);
// The connected, unblocked friend with that SID, or null.
FriendPtr currentFriend(const models::SubAccount& account, const QString& sid);
// Where a moment's content blob lies, as a file to download.
MediaInfo pointerInfo(const models::MomentPointer& pointer);
// The pointer to an uploaded blob.
models::MomentPointer pointerOf(const MediaInfo& blob);

}  // namespace velaro::app::moments
