#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>
#include <nlohmann/json.hpp>

#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "support/direct_client.h"
#include "support/wait_for.h"

// A real relay with fault injection and clients that each have their own
// identity. The clock is virtual (starting at the real time, since the relay
// checks signed times against its own): timers such as the acknowledgement
// batch run only when a test moves it.
namespace velaro::app::testing {

// A fault for setFaults: the relay answers the next times requests of the
// method to the SID's bundle with the status and error code.
nlohmann::json bundleRefusal(const std::string& method, const QString& sid, int status,
                             const std::string& code, int times = 1);

class MessagingE2E : public ::testing::Test {
 protected:
  MessagingE2E();
  ~MessagingE2E() override;

  DirectClient& newClient(const QString& username);
  // Registers and connects.
  void bringOnline(DirectClient& client);
  // A new client, registered and connected.
  DirectClient& onlineClient(const QString& username);
  // The inviter issues a token, the other sends a request with it, the
  // inviter accepts; both end with keybooks of each other.
  void befriend(DirectClient& inviter, DirectClient& requester);
  QString issueInvite(DirectClient& inviter);
  // Lets acknowledgement batches and other due timers run.
  void settle();
  void setFaults(const nlohmann::json& faults);
  // Runs the task while the relay holds the answer of one request to the
  // path back for a while: once inFlight holds, the client's 15 s limit
  // passes, so the request fails with a time-out although the relay carries
  // it out afterwards. The task's failure.
  std::exception_ptr timeOutWhileRelayWorks(const std::function<QCoro::Task<void>()>& start,
                                            const std::string& method, const std::string& path,
                                            const std::function<bool()>& inFlight);
  void clearFaults();
  // HTTP faults the relay still holds armed.
  int armedHttpFaults();
  QStringList texts(const DirectClient& client, const QString& from) const;

  relay_client::RelayProcess relay_;
  VirtualClock clock_;
  RelayEndpoint endpoint_;
  std::vector<std::unique_ptr<DirectClient>> clients_;
};

}  // namespace velaro::app::testing
