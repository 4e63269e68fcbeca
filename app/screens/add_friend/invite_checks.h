#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <optional>

#include "invites/invite_link.h"
#include "models/times.h"
#include "runtime/pending.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What every add-friend surface shares: the checks on an invite that was
// read or pasted, the request it leads to, and its validity line.
namespace velaro::app {

// An invite that passed the checks. The inviter's username is looked up
// as soon as the invite is accepted and is none when it cannot be verified.
struct ScannedInvite {
  invites::InviteLink link;
  bool scannedByCamera = false;
  Pending<std::optional<QString>> username;
};

// The invite in the text, or none after a snack that says why not: not an
// invite, another namespace, expired, our own, or a friend's (a friend's
// read by the camera marks that friend verified). cardUsername stands in
// for a username that cannot be verified.
std::optional<ScannedInvite> checkInviteLink(AppState& state, UiHost& ui, const AccountPtr& account,
                                             const QString& text, const std::optional<QString>& cardUsername,
                                             bool fromCamera, models::Time now);

// Sends the request once the username check ended; true when it went out.
// A failure shows its snack while the screen is still there; when the
// screen went meanwhile nothing is sent.
QCoro::Task<bool> sendInviteRequest(AppState& state, UiHost& ui, QPointer<QObject> screen, AccountPtr account,
                                    ScannedInvite scanned, QString greeting);

// "二维码有效期至 M-D hh:mm（还剩 …）" in local time.
QString inviteValidity(models::Time expiry, models::Time now);

}  // namespace velaro::app
