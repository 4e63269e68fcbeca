#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The phone's one stack above its home, newest on top: its pages, each by
// its key (("chat", sid, noticeId), ("group", gid), ("broadcast", id), or
// another key of the home's pages), and the dialogs, sheets and dialog pages
// (viewers, pickers, the forward and place pages) opened while it shows,
// each above what was on top when it opened. The mobile root draws one item
// per row, made when the row comes and destroyed when it goes, so a page
// goes with its view models the moment it leaves. Back takes one step: the
// top dialog is dismissed, else the top page goes. Rows come and go one at
// a time. Main thread only.
class MobilePageStack : public QAbstractListModel {
  Q_OBJECT
  // The pages on the stack; the dialogs among them do not count.
  Q_PROPERTY(int depth READ depth NOTIFY changed)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // a page's key; empty for a dialog
    DialogRole,                  // a dialog's DialogModel; none for a page
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int depth() const;
  // The pages' keys, the lowest first.
  QList<QStringList> keys() const;

  // With replace, the new page takes the top page's place (see pop).
  void push(QStringList key, bool replace = false);
  // The top page goes, and the dialogs opened over it are dismissed first.
  Q_INVOKABLE void pop();
  // Back to the home: every dialog is dismissed, every page goes.
  void clear();
  // The back key's step: the top dialog is dismissed, else the top page goes.
  Q_INVOKABLE void back();
  // Shows the dialog on top until it closes, wherever it is by then.
  void open(DialogModel* dialog);

 signals:
  void changed();
  void pushed(const QStringList& key, bool replace);

 private:
  struct Entry {
    QStringList key;
    DialogModel* dialog = nullptr;  // kept as its address: found again when it goes
  };

  void append(Entry entry);
  // Removes the row before the dialog hears of it, so that its closing finds nothing left to remove.
  void removeRow(qsizetype row);
  void removeDialog(const DialogModel* dialog);
  // Dismisses the dialogs above the top page, then removes that page.
  void removeTopPage();

  QList<Entry> entries_;
};

// The process's page stack.
MobilePageStack& mobilePages();

}  // namespace velaro::app
