/*
 * Puts friends, requests and recoveries directly into the account's lists, dated back from the
 * test clock, so tests control ages to the second. A model opened afterwards reads them as they
 * stand; for one already open the test calls notify().
 */
#pragma once

#include <QStringList>
#include <memory>

#include "chat_fixture.h"
#include "screens/home/home_model.h"
#include "scripted_ui_host.h"

// A sub-account with friends, requests and recoveries for the tests of the
// contacts column and the friend page.
namespace velaro::app::testing {

class ContactsTest : public ChatTest {
 protected:
  static constexpr std::int64_t kWeek = 604'800;

  FriendPtr friendNamed(const QString& sid, const QString& nickname, const QString& username = {},
                        const QString& note = {}) {
    FriendPtr contact = addFriend(*account_, sid);
    contact->nickname = nickname;
    contact->username = username;
    contact->note = note;
    contact->markChanged();
    return contact;
  }
  void received(const QString& sid, const QString& username, std::int64_t agoSeconds = 60) {
    // The request id is derived from the SID, so two calls for one person give the same id. A test
    // that needs a newer request appends it itself.
    account_->requests.append({.sid = sid,
                               .at = models::timeFromSeconds(clock_.nowSeconds() - agoSeconds),
                               .reqId = sid + QStringLiteral("-req"),
                               .username = username});
  }
  void sent(const QString& sid, std::int64_t agoSeconds, bool renew = false) {
    models::PendingRequest request;
    request.peerSid = sid;
    request.renew = renew;
    request.sentAt = models::timeFromSeconds(clock_.nowSeconds() - agoSeconds);
    // Keyed by SID: a second request to the same person replaces the first.
    account_->pending.insertOrAssign(sid, std::move(request));
  }
  void recovery(const QString& sid, std::int64_t agoSeconds = 3600) {
    account_->recoveries.append({.sid = sid,
                                 .at = models::timeFromSeconds(clock_.nowSeconds() - agoSeconds),
                                 .reqId = sid + QStringLiteral("-rec")});
  }
  void notify() { state().notifyListeners(); }
  // Made on first use, over the state of that moment.
  HomeModel& home() {
    if (!home_) home_ = std::make_unique<HomeModel>(state());
    return *home_;
  }

  ScriptedUiHost ui_;
  // Destroyed before the ChatTest part, whose state it was built over.
  std::unique_ptr<HomeModel> home_;
};

}  // namespace velaro::app::testing
