/*
 * Checks how pausing and resuming an application state affects its relay connection, with a
 * scripted call service standing in for a real call.
 */
#include <gtest/gtest.h>

#include "app/support/scripted_call_service.h"
#include "app_state_e2e.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST_F(AppStateE2E, ThePauseClosesTheRelaySocketUnlessACallRunsAndTheReturnReopensIt) {
  std::optional<calls::CallInfo> call;
  Side& alice = newSide("alice");
  alice.services = [&call] {
    AppServices services;
    services.calls = [&call](AppState&, Messenger&, calls::TurnFetch) {
      return std::make_unique<ScriptedCallService>(call);
    };
    return services;
  };
  const CreatedIdentity created = createIdentity(alice, "alice");
  await(alice->direct().registration.registerAccount(created.account));
  settle(alice);
  // newSide had already started the side before the services were set, so the scripted call
  // service comes into use only with this restart.
  restart(alice);
  const QString id = created.identity->id;
  ASSERT_TRUE(waitFor([&] { return alice->messenger()->isConnected(id); }));

  call = calls::CallInfo{.callId = "call-1", .phase = calls::CallPhase::active};
  await(alice->onPause());
  EXPECT_TRUE(alice->inBackground());
  EXPECT_TRUE(alice->messenger()->isConnected(id));
  await(alice->onResume());

  call.reset();
  await(alice->onPause());
  // Checked without a wait, so the socket must be closed by the time onPause completes; the
  // reconnection below takes time and is polled.
  EXPECT_FALSE(alice->messenger()->isConnected(id));
  await(alice->onResume());
  EXPECT_FALSE(alice->inBackground());
  EXPECT_TRUE(waitFor([&] { return alice->messenger()->isConnected(id); }));
}

}  // namespace
}  // namespace velaro::app::testing
