// A place picked in one person's window reaches the other through the real
// relay as a location bubble, which opens the place dialog on the same point.
// Each side is the window's composition (the application root over its own
// state and UI host); the picker works from the map's centre, as it does on
// a machine that cannot tell where it is.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app_chat_e2e.h"
#include "root/application_root.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/location/location_dialog_model.h"
#include "screens/location/location_picker_dialog_model.h"
#include "support/wait_for.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// One person's window: the application root's conversation panes and
// dialogs over the person's state.
struct Window {
  Window(AppState& state, VirtualClock& clock) : ui(clock) {
    root.setClock(clock);
    root.attach(state, ui);
  }
  ChatPaneModel* chatWith(const QString& sid) {
    return qobject_cast<ChatPaneModel*>(root.newChatPane(sid, {}, &pages));
  }
  template <class Model>
  Model* topDialog() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<Model*>(ui.dialogList()->at(rows - 1));
  }

  WindowUiHost ui;
  ApplicationRoot root;
  QObject pages;  // owns the panes
};

class AppPlacesTest : public AppChatE2E {};

TEST_F(AppPlacesTest, APlacePickedInOneWindowOpensOnTheSamePointInTheOther) {
  Person alice = online("alice");
  Person bob = online("bob");
  befriend(alice, bob);
  Window aliceWindow(alice.state(), clock_);
  Window bobWindow(bob.state(), clock_);

  ChatPaneModel* toBob = aliceWindow.chatWith(bob.sid());
  ASSERT_NE(toBob, nullptr);
  toBob->composer().runAttachEntry(QStringLiteral("location"));
  ASSERT_TRUE(waitFor([&] { return aliceWindow.topDialog<LocationPickerDialogModel>() != nullptr; }));
  LocationPickerDialogModel* picker = aliceWindow.topDialog<LocationPickerDialogModel>();
  picker->mapIdle(31.2304, 121.4737);  // the map came to rest there
  ASSERT_TRUE(picker->firstRowEnabled()) << "the centre can be sent once the map moved";
  picker->sendFirstRow();

  ConversationPtr chat;
  ASSERT_TRUE(waitAdvancing(clock_, [&] {
    chat = chatOf(bob, alice.sid());
    return chat && !chat->messages().isEmpty() && chat->messages().last().location();
  })) << "the place arrives as a location";
  const QString id = chat->messages().last().id();

  ChatPaneModel* fromAlice = bobWindow.chatWith(alice.sid());
  ASSERT_NE(fromAlice, nullptr);
  MessageBubbleModel* bubble = fromAlice->messages().bubbleAt(fromAlice->messages().rowOf(id));
  ASSERT_NE(bubble, nullptr);
  EXPECT_TRUE(bubble->tappable());
  bubble->tap();
  ASSERT_TRUE(waitFor([&] { return bobWindow.topDialog<LocationDialogModel>() != nullptr; }));
  LocationDialogModel* dialog = bobWindow.topDialog<LocationDialogModel>();
  EXPECT_DOUBLE_EQ(dialog->latitude(), 31.2304);
  EXPECT_DOUBLE_EQ(dialog->longitude(), 121.4737);
  EXPECT_EQ(dialog->coordinates(), "31.230400, 121.473700");
  dialog->close();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
