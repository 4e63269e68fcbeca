#pragma once

#include <QList>
#include <functional>
#include <memory>

#include "ui/keyed_list_model.h"
#include "preferences/change_counter.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// One switch of a settings page.
struct SwitchRow {
  QString key;
  QString title;
  QString subtitle;  // empty for none
  bool on = false;
  bool operator==(const SwitchRow&) const = default;
};

// What a switch page shows and how a switch changes; it rebuilds on every
// notification of the state and when one of the watched counters changes.
struct SwitchOptions {
  QString titleKey;
  std::function<QList<SwitchRow>()> rows;
  std::function<void(const QString& key, bool on)> set;
  QList<const ChangeCounter*> watched;
};

// A settings page of switch rows.
class SwitchPaneListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,  // the switch's stable key, also its element key
    TitleRole,                   // its title
    SubtitleRole,                // the line below, or empty
    OnRole,                      // bool: the switch's position
  };
  Q_ENUM(Role)

  SwitchPaneListModel(AppState& state, SwitchOptions options, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString title() const;
  const QList<SwitchRow>& rows() const { return rows_; }

  // A switch moved; unknown keys and unchanged positions do nothing.
  Q_INVOKABLE void toggle(const QString& key, bool on);

 signals:
  void textsChanged();

 private:
  void rebuild();

  SwitchOptions options_;
  QList<SwitchRow> rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
