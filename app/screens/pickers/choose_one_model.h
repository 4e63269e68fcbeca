#pragma once

#include "screens/kit/dialog_model.h"
#include "screens/pickers/pick_item.h"
#include "screens/pickers/pick_row_list_model.h"

namespace velaro::app {

// The single-choice dialog: a search and a list; a click, or Enter for the
// first row listed, closes it with that item's id (QString). Notes are not
// shown here.
class ChooseOneModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through showChooseOne")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  Q_PROPERTY(PickRowListModel* rows READ rowsObject CONSTANT)

 public:
  ChooseOneModel(QList<PickItem> items, QString title, QObject* parent);

  QString kind() const override { return QStringLiteral("choose-one"); }
  QString title() const { return title_; }
  QString search() const { return search_; }
  void setSearch(const QString& text);
  PickRowListModel* rowsModel() { return &rows_; }
  PickRowListModel* rowsObject() { return &rows_; }

  Q_INVOKABLE void choose(const QString& id);
  // Enter in the search field: the first row listed, if any.
  Q_INVOKABLE void submit();

 signals:
  void changed();

 private:
  void update();

  QList<PickItem> items_;
  QString title_;
  QString search_;
  PickRowListModel rows_;
};

}  // namespace velaro::app
