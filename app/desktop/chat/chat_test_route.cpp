/*
 * Drives the running program from text lines on standard input and reports on the log. Input
 * gathers in pending_ until a newline completes a command, which run() carries out at once or
 * hands to a detached coroutine. Separately, onStateChanged() reports the account and friends and
 * accepts incoming requests, so the accepting side of a befriending needs no command. The sets and
 * the flag make each of these happen once, however often the state changes.
 */
#include "desktop/chat/chat_test_route.h"

#include <unistd.h>

#include <QPointer>
#include <chrono>

#include "invites/invite_link.h"
#include "runtime/detached.h"

namespace velaro::app {

void ChatTestRoute::attachIfAsked(AppState& state, HomeModel& home) {
  // The QObject parent given in the constructor owns the route, so the pointer is not kept.
  if (qEnvironmentVariable("SORVANI_TEST_ROUTE") == QLatin1String("stdin")) new ChatTestRoute(state, home);
}

ChatTestRoute::ChatTestRoute(AppState& state, HomeModel& home)
    : QObject(&home),
      state_(state),
      home_(home),
      input_(STDIN_FILENO, QSocketNotifier::Read),
      subscription_(state_, [this] { onStateChanged(); }) {
  connect(&input_, &QSocketNotifier::activated, this, &ChatTestRoute::readCommands);
  // Takes in what the state already holds, such as requests that came before the route existed.
  onStateChanged();
}

void ChatTestRoute::readCommands() {
  char buffer[4096];
  const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (got <= 0) {
    input_.setEnabled(false);  // end of input: no more commands
    return;
  }
  pending_.append(buffer, got);
  // A read can stop mid-line: "invite\nop" runs invite and keeps "op" for the next read. Decoding
  // whole lines also keeps a UTF-8 character split between two reads intact.
  qsizetype end = 0;
  while ((end = pending_.indexOf('\n')) >= 0) {
    const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
    pending_.remove(0, end + 1);
    if (!line.isEmpty()) run(line);
  }
}

void ChatTestRoute::run(const QString& line) {
  const AccountPtr account = state_.current;
  if (!account) {
    qWarning().noquote() << "test route: no sub-account";
    return;
  }
  const QString argument = line.section(QLatin1Char(' '), 1).trimmed();
  if (line == QLatin1String("invite")) {
    qInfo().noquote() << "test route: invite" << state_.createInvite(account, std::chrono::hours(1)).toUri();
  } else if (line.startsWith(QLatin1String("befriend "))) {
    startDetached(befriend(argument), QStringLiteral("test route befriend"));
  } else if (line.startsWith(QLatin1String("open "))) {
    home_.openChat({QStringLiteral("chat"), argument, QString()});
  } else {
    qWarning().noquote() << "test route: unknown command";
  }
}

void ChatTestRoute::onStateChanged() {
  const AccountPtr account = state_.current;
  if (!account) return;
  if (!toldAccount_) {
    toldAccount_ = true;
    qInfo().noquote() << "test route: ready" << account->sid();
  }
  for (const models::FriendRequest& request : account->requests) {
    if (accepting_.contains(request.sid)) continue;
    // Marked before the accept starts: the request may still be listed at the next state change,
    // and must not be accepted twice.
    accepting_.insert(request.sid);
    startDetached(accept(request), QStringLiteral("test route accept"));
  }
  for (const FriendPtr& contact : account->friends) {
    if (contact->peerBooks.isEmpty() || told_.contains(contact->sid)) continue;
    told_.insert(contact->sid);
    qInfo().noquote() << "test route: friend" << contact->sid;
  }
}

QCoro::Task<void> ChatTestRoute::befriend(QString text) {
  const std::optional<invites::InviteLink> link = invites::InviteLink::tryParse(text);
  const AccountPtr account = state_.current;
  if (!link || !account) {
    qWarning().noquote() << "test route: not an invite link";
    co_return;
  }
  const std::optional<QString> confirmed = co_await state_.verifyInvite(*link);
  co_await state_.sendFriendRequest(account, *link, QStringLiteral("hello"), confirmed, confirmed.has_value());
  qInfo().noquote() << "test route: asked";
}

// Takes the request by value, since the coroutine can outlive the list entry it came from.
QCoro::Task<void> ChatTestRoute::accept(models::FriendRequest request) {
  const AccountPtr account = state_.current;
  co_await state_.acceptRequest(account, std::move(request));
}

}  // namespace velaro::app
