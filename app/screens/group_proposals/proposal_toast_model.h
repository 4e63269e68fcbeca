#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "runtime/clock.h"
#include "state/app_state.h"

namespace velaro::app {

// The banner of a new admin proposal in one of the current sub-account's
// groups: shown at once for the newest one (an alert is never queued),
// hidden after 3 s, on a flick up or on a tap, which opens the group's
// proposals where the presentation puts them. A cleared alert leaves a
// shown banner alone. Lives as long as the window's pages.
class ProposalToastModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // The shown proposal's id: a replacing alert is a new card.
  Q_PROPERTY(QString proposalId READ proposalId NOTIFY changed)
  // "… 有新的管理提案" with the group's name.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // The proposer's name, "：" and what the proposal asks.
  Q_PROPERTY(QString detail READ detail NOTIFY changed)

 public:
  static constexpr qint64 kShownMs = 3000;
  using Open = std::function<void(const AccountPtr&, const GroupPtr&)>;

  ProposalToastModel(AppState& state, Clock& clock, Open open, QObject* parent = nullptr);

  bool shown() const { return shown_.has_value(); }
  QString proposalId() const;
  QString title() const;
  QString detail() const;

  // The card's tap: hides it and opens the group's proposals.
  Q_INVOKABLE void open();
  Q_INVOKABLE void hide();

 signals:
  void changed();

 private:
  void onAlert();

  AppState& state_;
  Clock& clock_;
  Open open_;
  std::optional<ProposalAnnouncement> shown_;
  Timer hideTimer_;
};

}  // namespace velaro::app
