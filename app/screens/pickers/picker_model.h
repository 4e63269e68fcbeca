#pragma once

#include <QStringList>

#include "screens/kit/dialog_model.h"
#include "screens/pickers/pick_item.h"
#include "screens/pickers/pick_row_list_model.h"

namespace velaro::app {

// What the multi-select picker shows and allows.
struct PickerRequest {
  static constexpr int kNoLimit = 1 << 30;

  QString action;  // the confirm button's label
  QList<PickItem> items;
  QString title;
  QString empty;  // shown instead of the list when there are no items
  int min = 1;
  int max = kNoLimit;  // hidden from the counter when it is kNoLimit
  QString tooFew;  // under the counter while fewer than min are ticked
};

// The multi-select picker: a search over the labels and a ticked list.
// Ticks survive a search; at the limit the unticked rows are disabled.
// Confirming closes with the ticked ids (QStringList) in ticking order.
class PickerModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through showPicker")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(bool showsEmpty READ showsEmpty CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  Q_PROPERTY(PickRowListModel* rows READ rowsObject CONSTANT)
  Q_PROPERTY(QString counter READ counter NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  Q_PROPERTY(QString tooFewHint READ tooFewHint NOTIFY changed)

 public:
  PickerModel(PickerRequest request, QObject* parent);

  QString kind() const override { return QStringLiteral("picker"); }
  QString title() const { return request_.title; }
  QString actionLabel() const { return request_.action; }
  QString cancelLabel() const;
  QString emptyText() const { return request_.empty; }
  // No items at all: the empty text stands in for the list.
  bool showsEmpty() const { return request_.items.isEmpty(); }
  QString search() const { return search_; }
  void setSearch(const QString& text);
  PickRowListModel* rowsModel() { return &rows_; }
  PickRowListModel* rowsObject() { return &rows_; }
  // "已选 {p0} 人", then " / " and the limit when there is one.
  QString counter() const;
  bool canConfirm() const { return chosen_.size() >= request_.min; }
  // Why the confirm button is off, while it is.
  QString tooFewHint() const { return canConfirm() ? QString() : request_.tooFew; }
  const QStringList& chosen() const { return chosen_; }

  Q_INVOKABLE void toggle(const QString& id);
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void changed();

 private:
  bool canToggle(const PickItem& item) const;
  void update();

  PickerRequest request_;
  QString search_;
  QStringList chosen_;
  PickRowListModel rows_;
};

}  // namespace velaro::app
