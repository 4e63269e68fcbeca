#pragma once

#include <QStringList>
#include <QVariantList>

#include "call_screens/group_call_choice.h"
#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The phone's page "选择成员" that chooses whom of a group to ring: the
// search, "全选" / "取消全选" over what it shows, the rows with their check
// marks, "已选 {p0} 人" and the call button. A choice beyond the call's size
// says so in a snack and keeps what fitted. Closes with the chosen SIDs
// (QStringList) in the order they were chosen.
class GroupCallPickModel : public DialogModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY rowsChanged)
  // Each: sid, name, chosen.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  // "全选", "取消全选", or empty while the search shows nobody.
  Q_PROPERTY(QString allLabel READ allLabel NOTIFY rowsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
  // "已选 {p0} 人" split around the count, which is drawn in bold.
  Q_PROPERTY(QString countBefore READ countBefore NOTIFY textsChanged)
  Q_PROPERTY(QString countAfter READ countAfter NOTIFY textsChanged)
  Q_PROPERTY(int count READ count NOTIFY rowsChanged)
  Q_PROPERTY(QString callLabel READ callLabel NOTIFY textsChanged)
  Q_PROPERTY(bool video READ video CONSTANT)

 public:
  GroupCallPickModel(GroupCallChoice choice, UiHost& ui, QObject* parent);

  QString kind() const override { return QStringLiteral("group-call-pick"); }
  static QString title();
  QString search() const { return search_; }
  void setSearch(const QString& text);
  QVariantList rows() const;
  QString allLabel() const;
  static QString emptyText();
  static QString countBefore();
  static QString countAfter();
  int count() const { return static_cast<int>(choice_.chosen().size()); }
  QString callLabel() const;
  bool video() const { return choice_.video(); }

  Q_INVOKABLE void toggle(const QString& sid);
  // "全选" or "取消全选", over the shown SIDs only.
  Q_INVOKABLE void toggleAll();
  // Closes with the choice; nothing while none is chosen.
  Q_INVOKABLE void call();

 signals:
  void rowsChanged();

 private:
  // The choice changed; a refusal shows in the snack.
  void chose(const std::optional<QString>& refusal);

  GroupCallChoice choice_;
  UiHost& ui_;
  QString search_;
};

}  // namespace velaro::app
