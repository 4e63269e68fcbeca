#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>

#include "shares/received_shares.h"

// The received-shares lists' view of the application state.
namespace velaro::app {

class AppState;

// Owned by AppState, main thread only.
class StateReceivedShares final : public ReceivedShareState {
 public:
  explicit StateReceivedShares(AppState& state) : state_(state) {}

  // The sender's name in the group; the SID itself once the account or the
  // group is gone.
  QString memberName(const models::SubAccount& account, const models::Group& group,
                     const QString& sid) const override;
  QCoro::Task<QString> linkToOpen(std::shared_ptr<models::SubAccount> account,
                                  std::shared_ptr<models::Friend> contact, models::Message message) override;
  QCoro::Task<QString> groupLinkToOpen(std::shared_ptr<models::SubAccount> account,
                                       std::shared_ptr<models::Group> group, models::Message message) override;

 private:
  AppState& state_;
};

}  // namespace velaro::app
