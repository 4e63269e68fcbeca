#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "models/accounts.h"
#include "models/message.h"

// The note packs and web links other people sent a sub-account, across its
// conversations and groups, for the received-shares lists.
namespace velaro::app {

struct ReceivedShare {
  models::Message message;
  std::shared_ptr<models::Friend> contact;  // set for a 1:1 share
  std::shared_ptr<models::Group> group;     // set for a group share
};

// Whether a message text is one web address and nothing else (the
// composer's rule).
using LinkMessageTest = std::function<bool(const QString& text)>;

// Incoming, not a system message, not recalled, not burn-after-reading, not
// PIN-sealed and not burned.
bool isReceivedShareable(const models::Message& message);

// Newest first.
QList<ReceivedShare> receivedNotes(const models::SubAccount& account);
QList<ReceivedShare> receivedLinks(const models::SubAccount& account, const LinkMessageTest& isLinkMessage);

// What the labels and the resolvers ask of the application state.
class ReceivedShareState {
 public:
  virtual ~ReceivedShareState() = default;
  virtual QString memberName(const models::SubAccount& account, const models::Group& group,
                             const QString& sid) const = 0;
  // The address to open for a link message (AppState::linkToOpen and
  // AppState::groupLinkToOpen).
  virtual QCoro::Task<QString> linkToOpen(std::shared_ptr<models::SubAccount> account,
                                          std::shared_ptr<models::Friend> contact, models::Message message) = 0;
  virtual QCoro::Task<QString> groupLinkToOpen(std::shared_ptr<models::SubAccount> account,
                                               std::shared_ptr<models::Group> group, models::Message message) = 0;
};

// The friend's name (with " · " and the broadcast word for a broadcast), or
// the sender's member name, " · " and the group's name.
QString receivedShareSource(const ReceivedShareState& state, const models::SubAccount& account,
                            const ReceivedShare& share);

using LinkResolver = std::function<QCoro::Task<QString>()>;
// Empty for a link without authorisation, which opens as it is. The state
// outlives the resolver.
LinkResolver receivedLinkResolver(ReceivedShareState& state, std::shared_ptr<models::SubAccount> account,
                                  const ReceivedShare& share);

}  // namespace velaro::app
