#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "group_info/friend_page_seams.h"
#include "screens/moments/moment_page_services.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The pane of one moment: author, text with its links, media, undelivered
// keys with the retry, like and comment, the likes and comments, and the
// comment row. A click on someone else's comment replies to it, on one's own
// offers to delete it. On an own moment the row shows only while replying.
// The pane closes itself once the moment is gone.
class MomentDetailModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool alive READ alive NOTIFY changed)
  Q_PROPERTY(bool own READ own CONSTANT)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString meta READ meta NOTIFY changed)
  Q_PROPERTY(bool authorOpens READ authorOpens NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  // Each: url, host.
  Q_PROPERTY(QVariantList links READ links NOTIFY changed)
  // Each: thumb (a data URL or empty), video, duration, working.
  Q_PROPERTY(QVariantList media READ media NOTIFY changed)
  Q_PROPERTY(int mediaSide READ mediaSide NOTIFY changed)
  Q_PROPERTY(QString unsent READ unsent NOTIFY changed)
  Q_PROPERTY(QString likeLabel READ likeLabel NOTIFY changed)
  // The likers' names, joined; empty for none.
  Q_PROPERTY(QString likers READ likers NOTIFY changed)
  // Each: cid, line (rich text: names bold, the rest escaped).
  Q_PROPERTY(QVariantList comments READ comments NOTIFY changed)
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY changed)
  Q_PROPERTY(bool inputShown READ inputShown NOTIFY changed)
  Q_PROPERTY(bool replying READ replying NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString counter READ counter NOTIFY changed)
  Q_PROPERTY(bool counterFull READ counterFull NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

 public:
  MomentDetailModel(MomentPageServices services, UserReporter& reports, AccountPtr account,
                    models::Moment moment, QObject* parent = nullptr);

  QString title() const;
  bool alive() const { return current() != nullptr; }
  bool own() const { return opened_.outgoing; }
  QVariantMap avatar() const;
  QString name() const;
  QString meta() const;
  bool authorOpens() const;
  QString text() const;
  QVariantList links() const;
  QVariantList media() const;
  int mediaSide() const;
  QString unsent() const;
  QString likeLabel() const;
  QString likers() const;
  QVariantList comments() const;
  QString draft() const { return draft_; }
  void setDraft(const QString& text);
  bool inputShown() const { return !own() || replyTo_.has_value(); }
  bool replying() const { return replyTo_.has_value(); }
  QString hint() const;
  QString counter() const;
  bool counterFull() const;
  bool canSend() const { return !sending_ && !draft_.trimmed().isEmpty(); }

  Q_INVOKABLE void toggleLike();
  Q_INVOKABLE void startComment();
  Q_INVOKABLE void tapComment(const QString& cid);
  Q_INVOKABLE void cancelReply();
  Q_INVOKABLE void send();
  Q_INVOKABLE void retry();
  Q_INVOKABLE void removeMoment();
  Q_INVOKABLE void report();
  Q_INVOKABLE void openAuthor();
  // Asks before the browser opens.
  Q_INVOKABLE void openLink(int index);
  // The media viewer at the item.
  Q_INVOKABLE void openMedia(int index);

 signals:
  void changed();
  // The comment field should take the keys.
  void focusInput();

 private:
  // The moment as it is now; null once it is hidden, deleted or gone.
  const models::Moment* current() const;
  models::Moment shown() const;
  FriendPtr authorFriend() const;
  QCoro::Task<void> sending();
  void closeWhenGone();

  MomentPageServices services_;
  UserReporter& reports_;
  AccountPtr account_;
  models::Moment opened_;
  QString draft_;
  std::optional<models::MomentComment> replyTo_;
  bool sending_ = false;
  bool closing_ = false;
  StateSubscription subscription_;
};

}  // namespace velaro::app
