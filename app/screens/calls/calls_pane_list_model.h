#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QStringList>
#include <QVariantList>

#include "call_screens/call_log.h"
#include "chat/avatars.h"
#include "runtime/clock.h"
#include "screens/home/home_model.h"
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
  bool picked = false;    // ticked on the selection page
  bool operator==(const CallsPaneRow&) const = default;
};

// The call history of one sub-account, for the desktop's calls column and
// the phone's call log and selection pages: its records whose peer is not
// blocked, newest first; a record opens the friend's conversation, calls the
// friend back or is deleted here only; all of them can be cleared, and the
// ticked ones deleted together.
class CallsPaneListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString newCallLabel READ newCallLabel NOTIFY textsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  // The right-click menu of every row: "删除".
  Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY textsChanged)
  // The phone's edit menu: clear all (id "0"), a divider, select (id "1").
  Q_PROPERTY(QVariantList editEntries READ editEntries CONSTANT)
  Q_PROPERTY(int pickedCount READ pickedCount NOTIFY pickChanged)
  Q_PROPERTY(bool allPicked READ allPicked NOTIFY pickChanged)
  // "已选 {p0} 条" cut at the count.
  Q_PROPERTY(QStringList countPieces READ countPieces CONSTANT)
  Q_PROPERTY(QString deleteLabel READ deleteLabel NOTIFY pickChanged)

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
    PickedRole,
  };
  Q_ENUM(Role)

  CallsPaneListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, CallLauncher& calls,
                     AccountPtr account, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  static QString title();
  static QString newCallLabel();
  static QString emptyText();
  bool empty() const { return rows_.isEmpty(); }
  static QVariantList menuEntries();
  static QVariantList editEntries();
  int pickedCount() const { return static_cast<int>(selection_.count()); }
  bool allPicked() const;
  static QStringList countPieces();
  QString deleteLabel() const;
  const QList<CallsPaneRow>& rows() const { return rows_; }

  // The friend's conversation in the pane; nothing for an unknown peer.
  Q_INVOKABLE void open(int row);
  Q_INVOKABLE void callBack(int row);
  // At once, without a question.
  Q_INVOKABLE void remove(int row);
  // The contact picker of a new voice call.
  Q_INVOKABLE void newCall();
  // An entry of the edit menu: clearing all after the question, or the
  // selection page.
  Q_INVOKABLE void edit(const QString& id);
  Q_INVOKABLE void togglePick(int row);
  Q_INVOKABLE void togglePickAll();
  // The ticked records after the question; then the page closes.
  Q_INVOKABLE void removePicked();

 signals:
  void textsChanged();
  void rowsChanged();
  void pickChanged();
  void closeRequested();

 private:
  void refresh();
  std::optional<models::CallLog> recordAt(int row) const;
  QCoro::Task<void> clearAll();
  QCoro::Task<void> deletePicked();

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  HomeModel& home_;
  CallLauncher& calls_;
  AccountPtr account_;
  QList<CallsPaneRow> rows_;
  CallLogSelection selection_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
