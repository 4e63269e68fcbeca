#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

#include "call_screens/call_log.h"
#include "chat/avatars.h"
#include "desktop/home/home_model.h"
#include "runtime/clock.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

// One record of the calls column.
struct CallsPaneRow {
  QString key;  // the record's id
  QString peer;
  QString title;     // the friend's name, or "未知用户"
  QString subtitle;  // kind · detail
  bool missed = false;  // a received call nobody answered
  bool out = false;
  bool video = false;
  QString time;
  bool known = false;     // the peer is a friend (not a demo friend)
  chat::AvatarFace avatar;  // empty without a friend
  bool callable = false;  // the call-back button shows
  bool selected = false;  // the pane shows the friend's conversation
  bool operator==(const CallsPaneRow&) const = default;
};

// The calls column of the home for one sub-account: its call records whose
// peer is not blocked, newest first; a record opens the friend's
// conversation in the pane, calls the friend back or is deleted here only.
class CallsPaneModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString newCallLabel READ newCallLabel NOTIFY textsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  // The right-click menu of every row: "删除".
  Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY textsChanged)

 public:
  enum Role {
    PeerRole = Qt::UserRole + 1,
    TitleRole,
    SubtitleRole,
    MissedRole,
    OutRole,
    VideoRole,
    TimeRole,
    KnownRole,
    AvatarRole,  // seed, label, picked, picture (see chat::AvatarFace)
    CallableRole,
    KindRole,  // the call-back button's tooltip
    SelectedRole,
  };
  Q_ENUM(Role)

  CallsPaneModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, CallLauncher& calls, AccountPtr account,
                 QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  static QString title();
  static QString newCallLabel();
  static QString emptyText();
  bool empty() const { return rows_.isEmpty(); }
  static QVariantList menuEntries();
  const QList<CallsPaneRow>& rows() const { return rows_; }

  // The friend's conversation in the pane; nothing for an unknown peer.
  Q_INVOKABLE void open(int row);
  Q_INVOKABLE void callBack(int row);
  // At once, without a question.
  Q_INVOKABLE void remove(int row);
  // The contact picker of a new voice call.
  Q_INVOKABLE void newCall();

 signals:
  void textsChanged();
  void rowsChanged();

 private:
  void refresh();
  std::optional<models::CallLog> recordAt(int row) const;

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  HomeModel& home_;
  CallLauncher& calls_;
  AccountPtr account_;
  QList<CallsPaneRow> rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
