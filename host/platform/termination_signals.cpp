/*
 * Carries termination signals from the signal handler into Qt's event loop. The handler only
 * writes a byte to a socket pair; a notifier on the other end reads it and emits the request,
 * where ordinary code may run.
 */
#include "platform/termination_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <stdexcept>

namespace velaro::host {
namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};
// [0] is written by the handler, [1] read on the event loop.
int wakeFds[2] = {-1, -1};

// Runs in signal context, so it keeps to calls allowed there: write, sigemptyset and sigaction.
void onSignal(int number) {
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(wakeFds[0], &byte, 1);
  // The next one takes the default action: the process ends.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0) {
    throw std::runtime_error("no socket pair for the termination signals");
  }
  notifier_ = std::make_unique<QSocketNotifier>(wakeFds[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    if (::read(wakeFds[1], &byte, 1) == 1) emit requested();
  });
  struct sigaction handler {};
  handler.sa_handler = onSignal;
  sigemptyset(&handler.sa_mask);
  handler.sa_flags = SA_RESTART;
  // Installed last, when the sockets and the notifier exist for the handler to use.
  for (const int number : kSignals) sigaction(number, &handler, nullptr);
}

TerminationSignals::~TerminationSignals() {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // Handlers go first, so none writes to a closed descriptor; the notifier goes before the
  // descriptor it watches.
  for (const int number : kSignals) sigaction(number, &fallback, nullptr);
  notifier_.reset();
  ::close(wakeFds[0]);
  ::close(wakeFds[1]);
  wakeFds[0] = wakeFds[1] = -1;
}

}  // namespace velaro::host

#include "moc_termination_signals.cpp"
