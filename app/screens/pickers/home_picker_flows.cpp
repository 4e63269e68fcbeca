/*
 * Installs the picker flows into two global hook tables for as long as a home lives. The tables
 * hold plain callables, so each entry starts its coroutine detached and returns at once.
 * Destruction puts the defaults back, but only if no later home has installed its own flows since.
 */
#include "screens/pickers/home_picker_flows.h"

#include "forwarding/forward_hooks.h"
#include "runtime/detached.h"
#include "screens/chat/new_chat_flows.h"

namespace velaro::app {
namespace {

// The flows in place: a home made before the last one goes leaves the new
// home's flows alone.
const HomePickerFlows* installedFlows = nullptr;

}  // namespace

HomePickerFlows::HomePickerFlows(HomeModel& home, AppState& state, WindowUiHost& ui, CallLauncher& calls,
                                 GroupCallLauncher& groupCalls, ContactPicker pickContacts)
    : QObject(&home) {
  installedFlows = this;
  // Each hook captures its own copy of this bundle, so the hooks do not depend on members of this
  // object.
  const PickerFlowServices services{.state = state,
                                    .ui = ui,
                                    .calls = calls,
                                    .groupCalls = groupCalls,
                                    .home = &home,
                                    .pickContacts = std::move(pickContacts)};
  newChatFlows() = {
      .newGroup =
          [services](QObject* context, AccountPtr account, bool single) {
            // The raw context pointer becomes a QPointer as the coroutine is called, which lets
            // the flow notice later that the object was destroyed.
            startDetached(desktopNewGroup(services, context, std::move(account), single),
                          QStringLiteral("new group"));
          },
      .newBroadcast =
          [services](QObject* context, AccountPtr account) {
            startDetached(desktopNewBroadcast(services, context, std::move(account)),
                          QStringLiteral("new notice"));
          },
      .newCall =
          [services](QObject* context, AccountPtr account, bool video) {
            startDetached(desktopNewCall(services, context, std::move(account), video),
                          QStringLiteral("new call"));
          },
  };
  forwardHooks() = {
      .open =
          [services](QObject* context, AccountPtr account, models::Message message) {
            startDetached(desktopForward(services, context, std::move(account), std::move(message)),
                          QStringLiteral("forward"));
          },
      .openAll =
          [services](QObject* context, AccountPtr account, QList<models::Message> messages) {
            startDetached(desktopForwardAll(services, context, std::move(account), std::move(messages)),
                          QStringLiteral("forward"));
          },
  };
}

HomePickerFlows::~HomePickerFlows() {
  // If home A is followed by home B, installedFlows points at B, so destroying A changes nothing
  // and destroying B restores the defaults. If B goes first, the defaults come back and A's hooks
  // are not reinstalled.
  if (installedFlows != this) return;
  installedFlows = nullptr;
  newChatFlows() = noNewChatFlows();
  forwardHooks() = noForwardPage();
}

}  // namespace velaro::app
