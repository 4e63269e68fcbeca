#pragma once

#include <QAbstractListModel>

#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The dialogs and menus open now, oldest first; QML shows each above the
// ones before. Rows come and go one at a time as dialogs open and close.
class DialogListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    DialogRole = Qt::UserRole + 1,  // the DialogModel
    KindRole,                       // its kind: "confirm", "text", "menu"
  };

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Shows the dialog until it closes.
  void add(DialogModel* dialog);
  DialogModel* at(int row) const { return dialogs_.value(row); }

 private:
  void remove(DialogModel* dialog);

  QList<DialogModel*> dialogs_;
};

}  // namespace velaro::app
