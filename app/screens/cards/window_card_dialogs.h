#pragma once

#include <functional>

#include "invites/invite_link.h"
#include "reports/reporters.h"
#include "runtime/clock.h"
#include "screens/cards/contact_card_viewer.h"
#include "screens/kit/page_guard.h"
#include "screens/kit/window_ui_host.h"
#include "state/app_state.h"

namespace velaro::app {

// The contact card, friend request and re-apply dialogs in the window's
// dialog layer, and what their buttons start once they have closed: the
// referred request, accepting or declining, the new request. UI thread
// only; all it is given outlives it.
class WindowCardDialogs final : public ContactCardViewer {
 public:
  // Opens the add-friend page with a card's invitation.
  using AddFriendOpener = std::function<void(AccountPtr, invites::InviteLink)>;

  // A card shows as the phone's page while onPhone says so.
  WindowCardDialogs(WindowUiHost& ui, AppState& state, Clock& clock, AddFriendOpener openAdd,
                     std::function<bool()> onPhone = {})
      : ui_(ui), state_(state), clock_(&clock), openAdd_(std::move(openAdd)), onPhone_(std::move(onPhone)) {}

  QCoro::Task<void> showCard(AccountPtr account, CardInfo card, bool referable) override;
  // The page is the one the dialogs open from: once it has gone, what
  // follows an awaited command (the chat opened, a message) is left out.
  // None: the window, always there.
  //
  // Completes when the dialog closes; an accepted friend's chat opens after.
  // On the phone it is a page that also reports (through reports, when
  // given) or declines and blocks.
  QCoro::Task<void> showRequest(AccountPtr account, models::FriendRequest request, const QObject* page = nullptr,
                                UserReporter* reports = nullptr);
  // Accepts without asking and opens the new friend's chat, or says why not.
  QCoro::Task<void> accept(AccountPtr account, models::FriendRequest request, const QObject* page = nullptr);
  // Asks for the greeting and sends the friend a new request.
  QCoro::Task<void> reapply(AccountPtr account, FriendPtr contact, const QObject* page = nullptr);
  // Dialogs opened from now on tell the time by it.
  void setClock(Clock& clock) { clock_ = &clock; }

 private:
  models::Time now() const { return models::timeFromMilliseconds(clock_->nowMs()); }
  QCoro::Task<void> requestReferred(AccountPtr account, CardInfo card);
  QCoro::Task<void> acceptFrom(AccountPtr account, models::FriendRequest request, PageGuard guard);

  WindowUiHost& ui_;
  AppState& state_;
  Clock* clock_;
  AddFriendOpener openAdd_;
  std::function<bool()> onPhone_;
};

}  // namespace velaro::app
