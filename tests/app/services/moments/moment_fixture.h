#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "app_state_fixture.h"
#include "services/moments/feed_service.h"
#include "services/moments/moment_service.h"
#include "state/state_moment_ports.h"

// Moments between sub-accounts of one application state over the real store
// and file cipher. The relay is played in memory: uploads seal the bytes with
// the core's file cipher and keep the ciphertext, downloads serve it (or 404),
// and system messages are recorded for the test to hand to the receiving
// account. A (uid a, identity m1) is friends with B and C (identity m2).
namespace velaro::app::testing {

struct SentSystem {
  QString from;
  QString to;
  QString kind;
  QByteArray payload;
};

struct PlayedRelay {
  std::map<QString, QByteArray> blobs;  // by url
  std::vector<SentSystem> sent;
  QList<QString> deleted;
  int uploads = 0;
  // Throws for a send to this SID, when set.
  std::function<void(const QString& to)> sendFault;
  // Throws for the upload of this number (1 for the first), when set.
  std::function<void(int upload)> uploadFault;
};

class PlayedRelayPorts final : public StateMomentPorts {
 public:
  PlayedRelayPorts(AppState& state, PlayedRelay& relay, Clock& clock)
      : StateMomentPorts(state), relay_(relay), clock_(clock) {}
  QCoro::Task<MediaInfo> upload(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                UploadOptions options) override;
  QCoro::Task<BlobUpload> reupload(AccountPtr account, QByteArray ct, QByteArray ctSha256, qint64 plainSize) override;
  QCoro::Task<void> deleteBlob(AccountPtr account, QString url) override;
  QCoro::Task<void> sendSystem(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload) override;

 private:
  PlayedRelay& relay_;
  Clock& clock_;
};

class MomentTest : public AppStateTest {
 protected:
  MomentTest();

  moments::MomentService& moments() { return state().moments(); }
  // A friend whose friend keys are both there.
  static FriendPtr keyedFriend(models::SubAccount& account, const QString& sid);
  // A picked picture (or video) of these bytes.
  static moments::MomentFile picked(const QByteArray& bytes, const QString& mime = QStringLiteral("image/png"));
  // A small real PNG.
  static QByteArray png(int side = 4);
  // Hands the sent items for the account to it, in order, and drops them;
  // the results of onKey.
  QList<bool> deliver(const AccountPtr& to);
  bool deliverPayload(const AccountPtr& to, const QString& from, const QByteArray& payload,
                      const QString& kind = QStringLiteral("moment"));
  QList<SentSystem> sentTo(const QString& sid) const;
  int downloadsOf(const QString& url) const;
  // Runs the event loop until the condition holds, for work left running.
  void runUntil(const std::function<bool()>& condition);
  // A published moment of A for the given viewers, its keys delivered.
  models::Moment publishToB(const QString& text = QStringLiteral("hello"), QList<moments::MomentFile> files = {});
  // B's copy of A's moment.
  const models::Moment* bCopy(const QString& id);
  void reloadAccounts();

  PlayedRelay relay_;
  // Downloads fail with a server error.
  bool blobsDown_ = false;
  MasterPtr m1_;
  MasterPtr m2_;
  AccountPtr a_;
  AccountPtr b_;
  AccountPtr c_;
};

}  // namespace velaro::app::testing
