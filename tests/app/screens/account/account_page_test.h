#pragma once

#include "app/support/scripted_files.h"
#include "chat_fixture.h"
#include "screens/account/account_pages.h"
#include "screens/home/home_model.h"
#include "scripted_ui_host.h"

// One identity with one sub-account and a friend, seen by the account
// pages through a scripted UI host, a home and a clipboard in memory.
namespace velaro::app::testing {

class AccountPageTest : public ChatTest {
 protected:
  AccountPageServices services() { return {.state = state(), .ui = ui_, .clock = clock_, .home = home_}; }

  ScriptedUiHost ui_;
  HomeModel home_{state()};
  MemoryClipboard clipboard_;
};

}  // namespace velaro::app::testing
