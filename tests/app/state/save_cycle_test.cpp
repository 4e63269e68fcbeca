#include <gtest/gtest.h>

#include "app_state_fixture.h"

namespace velaro::app::testing {
namespace {

using SaveCycleTest = AppStateTest;

QString storedNote(const models::Json& json) {
  return json.is_object() && json.contains("note") ? QString::fromStdString(json["note"].get<std::string>()) : "";
}

TEST_F(SaveCycleTest, ABurstOfChangesSavesOnce300MsAfterTheLast) {
  const MasterPtr identity = addIdentity("m1");
  for (int step = 0; step < 10; ++step) {
    identity->note = QString("n%1").arg(step);
    state().notifyListeners();
    clock_.advance(200);
  }
  settle();
  EXPECT_EQ(storedNote(storedState("m1")), "");
  clock_.advance(100);
  settle();
  EXPECT_EQ(storedNote(storedState("m1")), "n9");
}

}  // namespace
}  // namespace velaro::app::testing
