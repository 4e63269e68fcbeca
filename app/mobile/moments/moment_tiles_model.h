#pragma once

#include <qcoro/qcorotask.h>

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "mobile/moments/moment_comment_input_model.h"
#include "reports/reporters.h"
#include "screens/moments/moment_page_services.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

// One moment as a mobile tile draws it.
struct MomentTile {
  QString key;  // author, "/", id
  QString id;
  QString author;
  QVariantMap avatar;
  QString name;
  bool authorOpens = false;
  // Styled text: the moment's text escaped, its web addresses links "#<index>".
  QString text;
  // As momentMediaItems gives them.
  QVariantList media;
  int columns = 0;  // 0 for a single item, which has its own box
  QSizeF single;
  QString time;
  bool own = false;
  QString audience;  // own moments only
  QString unsent;    // the retry line, or empty
  bool actions = false;  // the like and comment button: someone else's moment, not read only
  QString likeLabel;
  QString likers;
  QVariantList comments;  // as momentCommentRows gives them
  bool operator==(const MomentTile&) const = default;
};

// The moments of a mobile page as full tiles: the timeline, one moment (its
// detail page, which closes once the moment is gone) or a friend's profile
// feed (read only: no like, comment or feedback). Every action of a tile
// runs here: liking, the comment sheet, replying to or deleting a comment,
// reporting, hiding or deleting, the retry of undelivered keys, the media
// viewer, the author's page and links.
class MomentTilesModel : public KeyedListModel {
  Q_OBJECT
  // One moment: it is still there.
  Q_PROPERTY(bool alive READ alive NOTIFY changed)
  // The comment sheet to show, or none.
  Q_PROPERTY(MomentCommentInputModel* commentInput READ commentInput NOTIFY commentInputChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    AvatarRole,
    NameRole,
    AuthorOpensRole,
    TextRole,
    MediaRole,
    ColumnsRole,
    SingleWidthRole,
    SingleHeightRole,
    TimeRole,
    OwnRole,
    AudienceRole,
    UnsentRole,
    ActionsRole,
    LikeLabelRole,
    LikersRole,
    CommentsRole,
  };
  Q_ENUM(Role)

  struct Source {
    enum Kind { timeline, one, friendFeed } kind = timeline;
    QString id;      // one: the moment's id; friendFeed: the friend's SID
    QString author;  // one: its author
  };

  MomentTilesModel(MomentPageServices services, UserReporter& reports, AccountPtr account, Source source,
                   QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<MomentTile>& rows() const { return rows_; }
  bool alive() const { return !rows_.isEmpty(); }
  MomentCommentInputModel* commentInput() const { return commentInput_; }

  Q_INVOKABLE void like(const QString& key);
  // The sheet for a new comment.
  Q_INVOKABLE void comment(const QString& key);
  // One's own comment: asks to delete it; another's: the sheet answers it.
  Q_INVOKABLE void tapComment(const QString& key, const QString& cid);
  // The action bar's more menu at the point: "举报" and "删除" (hidden here only).
  Q_INVOKABLE void openMore(const QString& key, QPointF at);
  // An own moment, for every viewer, after asking.
  Q_INVOKABLE void remove(const QString& key);
  Q_INVOKABLE void retry(const QString& key);
  Q_INVOKABLE void openMedia(const QString& key, int index);
  Q_INVOKABLE void openAuthor(const QString& key);
  // Asks before the browser opens.
  Q_INVOKABLE void openLink(const QString& key, int index);
  Q_INVOKABLE void closeCommentInput();
  // The width of a grid of that many columns in the room given.
  Q_INVOKABLE static double gridWidth(int columns, double room);
  Q_INVOKABLE static double gridCellSide(int columns, double width);

 signals:
  void changed();
  void commentInputChanged();

 private:
  QList<models::Moment> shownMoments() const;
  MomentTile tileOf(const models::Moment& moment, models::Time now) const;
  std::optional<models::Moment> momentOf(const QString& key) const;
  void refresh();
  void closeWhenGone();
  void openCommentInput(const models::Moment& moment, std::optional<QString> peer,
                        std::optional<models::MomentComment> replyTo);
  bool readOnly() const { return source_.kind == Source::friendFeed; }

  MomentPageServices services_;
  UserReporter& reports_;
  AccountPtr account_;
  Source source_;
  QList<MomentTile> rows_;
  QPointer<MomentCommentInputModel> commentInput_;
  bool closing_ = false;
  StateSubscription subscription_;
};

}  // namespace velaro::app
