#pragma once

#include "screens/pickers/pick_item.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

// The rows a picker lists now, keyed by item id: a change of the search or
// of the ticks updates single rows.
class PickRowListModel : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    LabelRole,
    AvatarRole,  // the QML ChatAvatar's sources
    NoteRole,    // empty for none
    ChosenRole,
    EnabledRole,  // a click toggles it
  };
  struct Row {
    QString key;
    QString label;
    chat::AvatarFace avatar;
    QString note;
    bool chosen = false;
    bool enabled = true;
    bool operator==(const Row&) const = default;
  };

  using KeyedListModel::KeyedListModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void show(QList<Row> rows) { applyRows(rows_, std::move(rows)); }
  const QList<Row>& rows() const { return rows_; }

 private:
  QList<Row> rows_;
};

}  // namespace velaro::app
