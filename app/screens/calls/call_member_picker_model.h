#pragma once

#include <QStringList>
#include <QVariantList>

#include "call_screens/call_member_picker.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The dialog (or the phone's page) that picks more people for a running call: sections by the
// letter of the names, a search by name or initials, and the letter index
// that follows the scrolling and jumps to a section. The people already in
// the call are listed ticked and cannot be picked. Confirming closes with
// the picked SIDs (QStringList) in the order of the candidates.
class CallMemberPickerModel : public DialogModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY rowsChanged)
  // Each: kind ("header" or "person"); a header's letter; a person's sid,
  // name, joined flag and last (the last of its section).
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(QStringList letters READ letters NOTIFY rowsChanged)
  Q_PROPERTY(QString currentLetter READ currentLetter NOTIFY letterChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
  Q_PROPERTY(int listHeight READ listHeight NOTIFY rowsChanged)
  Q_PROPERTY(QStringList ticked READ ticked NOTIFY tickedChanged)
  Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY tickedChanged)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY tickedChanged)

 public:
  CallMemberPickerModel(QStringList sids, CallPickNameOf nameOf, QStringList joined, QObject* parent);

  QString kind() const override { return QStringLiteral("call-member-picker"); }
  static QString title();
  static QString cancelLabel();
  QString search() const { return search_; }
  void setSearch(const QString& text);
  QVariantList rows() const;
  QStringList letters() const;
  const QList<CallPickSection>& sections() const { return sections_; }
  QString currentLetter() const { return currentLetter_; }
  // "没有找到" for a search that found nobody; without anyone "没有可以邀请的人",
  // on the phone's page "没有可以添加的联系人".
  QString emptyText() const;
  int listHeight() const { return callPickListHeight(sections_); }
  QStringList ticked() const { return ticked_; }
  QString nextLabel() const;
  bool canConfirm() const { return !ticked_.isEmpty(); }

  Q_INVOKABLE void toggle(const QString& sid);
  // The list scrolled to y: the index follows.
  Q_INVOKABLE void scrolled(double y);
  // The letter under height y of the index.
  Q_INVOKABLE int letterIndexAt(double y) const;
  // The offset to scroll to for the section of the index's letter, which
  // becomes current; -1 when there is none.
  Q_INVOKABLE double jump(int letterIndex, double maxScroll);
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void rowsChanged();
  void letterChanged();
  void tickedChanged();

 private:
  void rebuild();
  void setCurrentLetter(const QString& letter);

  QStringList sids_;
  CallPickNameOf nameOf_;
  QStringList joined_;
  QString search_;
  QList<CallPickSection> sections_;
  QString currentLetter_;
  QStringList ticked_;
};

}  // namespace velaro::app
