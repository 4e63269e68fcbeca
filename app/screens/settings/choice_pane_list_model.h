#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <functional>

#include "preferences/change_counter.h"

namespace velaro::app {

// What a choice page offers: its options in order (stable keys, labels made
// on each refresh), which one is in force, and what choosing one does. The
// page refreshes when one of the watched counters changes.
struct ChoiceOptions {
  QString titleKey;
  QStringList keys;
  std::function<QStringList()> labels;
  std::function<int()> selected;
  std::function<void(int)> choose;
  QList<const ChangeCounter*> watched;
};

// A settings page of one choice: one tile per option, the option in force
// checked. Choosing the option in force writes nothing.
class ChoicePaneListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the option's stable key
    LabelRole,                   // its label
    SelectedRole,                // bool: the option in force
  };
  Q_ENUM(Role)

  explicit ChoicePaneListModel(ChoiceOptions options, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString title() const;
  int selected() const { return selected_; }

  Q_INVOKABLE void choose(int row);

 signals:
  void titleChanged();

 private:
  void refresh();

  ChoiceOptions options_;
  QStringList labels_;
  int selected_ = -1;
};

}  // namespace velaro::app
