#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// SIGTERM, SIGINT and SIGHUP (a session ending, Ctrl+C, a closed terminal)
// as a request to close the window, so the final save runs as when the user
// closes it. A second signal while that runs ends the process at once.
namespace velaro::host {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // One per process; installs the handlers for its lifetime.
  TerminationSignals();
  ~TerminationSignals() override;

 signals:
  void requested();

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velaro::host
