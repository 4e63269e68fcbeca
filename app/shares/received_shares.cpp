/*
 * Gathers a sub-account's shareable messages into one list, and labels or opens single entries of
 * it. Both list functions hand their own test to collect, which applies the common filter first
 * and fills in either the friend or the group. The label and resolver functions branch on the
 * group and otherwise use the contact, so an entry needs one of the two.
 */
#include "shares/received_shares.h"

#include <algorithm>

#include "l10n/localisation.h"
#include "models/note_file.h"

namespace velaro::app {
namespace {

QList<ReceivedShare> collect(const models::SubAccount& account, const std::function<bool(const models::Message&)>& test) {
  QList<ReceivedShare> out;
  for (const auto& conversation : account.conversations) {
    for (const models::Message& message : conversation->messages()) {
      if (isReceivedShareable(message) && test(message)) out.push_back({message, conversation->peer, nullptr});
    }
  }
  for (const auto& group : account.groups) {
    for (const models::Message& message : group->messages()) {
      if (isReceivedShareable(message) && test(message)) out.push_back({message, nullptr, group});
    }
  }
  // The sort is stable, so messages with equal times keep the scan order, conversations before
  // groups.
  std::stable_sort(out.begin(), out.end(),
                   [](const ReceivedShare& a, const ReceivedShare& b) { return a.message.at() > b.message.at(); });
  return out;
}

}  // namespace

bool isReceivedShareable(const models::Message& message) {
  // A burn time of 0 passes this test, while 1 already excludes the message.
  return !message.out() && !message.system() && !message.recalled() && message.burnTtl() < 1 && !message.sealed() &&
         !message.burned();
}

QList<ReceivedShare> receivedNotes(const models::SubAccount& account) {
  return collect(account, [](const models::Message& message) {
    return message.media() && models::isNote(*message.media());
  });
}

QList<ReceivedShare> receivedLinks(const models::SubAccount& account, const LinkMessageTest& isLinkMessage) {
  return collect(account, [&isLinkMessage](const models::Message& message) {
    // The conditions run left to right, so isLinkMessage is only asked about non-empty texts.
    return message.link() && !message.location() && !message.text().isEmpty() && isLinkMessage(message.text());
  });
}

QString receivedShareSource(const ReceivedShareState& state, const models::SubAccount& account,
                            const ReceivedShare& share) {
  if (share.group) {
    return state.memberName(account, *share.group, share.message.from()) + QStringLiteral(" · ") + share.group->name;
  }
  const QString name = share.contact->displayName(t(QStringLiteral("未知用户")));
  return share.message.isNotice() ? name + QStringLiteral(" · ") + t(QStringLiteral("群发")) : name;
}

LinkResolver receivedLinkResolver(ReceivedShareState& state, std::shared_ptr<models::SubAccount> account,
                                  const ReceivedShare& share) {
  // The result is then an empty std::function, which must be tested before it is called.
  if (!share.message.linkAuth()) return {};
  if (share.group) {
    // The message and the shared pointers are captured by value, so the resolver still works after
    // the share is gone.
    return [&state, account, group = share.group, message = share.message] {
      return state.groupLinkToOpen(account, group, message);
    };
  }
  return [&state, account, contact = share.contact, message = share.message] {
    return state.linkToOpen(account, contact, message);
  };
}

}  // namespace velaro::app
