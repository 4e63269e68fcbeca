// Renders the group call page with 2, 4 and 9 people, synthetic pictures in
// the tiles whose seats show video, on the test run's X server, light and
// dark, on the desktop and at the size of a phone; the PNGs land in the
// build folder (screens/).
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "call_screens/call_guards.h"
#include "call_shots_fixture.h"
#include "group_call_screen_fixture.h"
#include "screens/calls/window_group_call_layer.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using calls::GroupCallInfo;
using calls::GroupCallPhase;

// Each picture runs through the same steps: makeLayer, showLayer, a call shown on the held
// service, events processed, frames fed, save, finish. The order matters because the layer must
// exist before the view loads its content, and frames can only be fed once the page has handed
// over its sinks.
class GroupCallShots : public CallLayerShots<GroupCallScreenTest> {
 protected:
  // callOf reads friends by index, up to friends[7] for nine people, so these six need at least
  // two more from the base fixture. The sids S-more2 and S-more3 are used again below as the
  // invited people.
  GroupCallShots() {
    const QStringList names{"林晨", "Olivia", "王可", "赵一鸣", "Mateo", "陈思"};
    for (int i = 0; i < names.size(); ++i) nameFriend(addFriend(*account_, QStringLiteral("S-more%1").arg(i)), names[i]);
  }
  // A failed ASSERT returns from the test before finish() runs, so the open flag on the state is
  // cleared here as well.
  ~GroupCallShots() override { setGroupCallScreenOpen(state(), false); }

  // Remembers the layout, since pageItem() has to look for a different object name on the phone.
  QQuickItem* showLayer(bool dark, bool mobile = false, bool mirrored = false) {
    mobile_ = mobile;
    return CallLayerShots::showLayer("GroupCallLayer", layer.get(), dark, mobile, mirrored);
  }

  void save(const QString& name, bool dark) {
    // Once the page has slid up into place.
    QQuickItem* page = pageItem();
    // This ASSERT returns from save() alone; the calling test goes on without the picture.
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->y() == 0; }, 20'000));
    CallLayerShots::save(name, dark);
  }

  // Looked up afresh on each call, never cached, because the page comes and goes with the call
  // while the view stays.
  QQuickItem* pageItem() {
    return velaro::testing::findItem(qobject_cast<QQuickItem*>(view.rootObject()),
                                     mobile_ ? "mobile-group-call-view" : "desktop-group-call-view");
  }
  QQuickItem* find(const char* name) { return velaro::testing::findItem(pageItem(), name); }
  void click(QQuickItem* item) {
    (void)view.grabWindow();  // lays out what the last step made
    // Clicks the middle of the item in scene coordinates: a 40 by 40 item at (100, 200) is hit at
    // (120, 220). The item must not be null.
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  }
  void makeLayer() {
    // The last argument is a coroutine that finishes at once with no value, so nothing here waits
    // for people to be picked.
    layer = std::make_unique<WindowGroupCallLayer>(
        state(), desktopUi, clock_, device,
        [](QStringList, QStringList, calls::RoomCallPages::NameOf) -> QCoro::Task<std::optional<QStringList>> {
          co_return std::nullopt;
        });
  }
  void finish() {
    // The view lets go of its content before the layer that content was given is destroyed.
    view.setContent(QUrl(), nullptr, nullptr);
    layer.reset();
    setGroupCallScreenOpen(state(), false);
    // Cleared directly and not through show(), so no listener is told; the next makeLayer() starts
    // without a call.
    calls_->current.reset();
  }

  // A room call of the user and the others; every other seat shows video.
  GroupCallInfo callOf(int others) {
    GroupCallInfo call = callIn(GroupCallPhase::active, true);
    call.video = true;
    call.cameraOn = true;
    for (int i = 0; i < others; ++i) {
      const FriendPtr& contact = account_->friends[i];
      // Even indices get a stream: callOf(3) gives p0 and p2 video and leaves p1 without, and
      // callOf(1) gives its single member video.
      call.members.append(seat(QStringLiteral("p%1").arg(i), contact->sid, i % 2 == 0));
    }
    return call;
  }

  // Call this only after the page has passed its sinks to the service. Looking up an unknown
  // stream in the map yields null, which the assertion reports with the member's pid.
  void feed(QQuickItem* root, const GroupCallInfo& call) {
    const QColor skies[] = {QColor(0x4F, 0x8F, 0xD8), QColor(0x8F, 0x6F, 0xD8), QColor(0x4F, 0xB8, 0x9F),
                            QColor(0xD8, 0x9F, 0x4F), QColor(0x6F, 0x9F, 0xC8)};
    int at = 0;
    for (const calls::GroupCallMember& member : call.members) {
      if (!member.stream) continue;
      QVideoSink* sink = calls_->sinks[*member.stream];
      ASSERT_NE(sink, nullptr) << member.pid.toStdString();
      // The colour index moves on only for members with a stream, so the four video seats among
      // nine people get four different colours; a sixth would start over.
      sink->setVideoFrame(syntheticFrame(skies[at++ % 5]));
    }
    ASSERT_NE(calls_->ownSink, nullptr);
    // This colour is not among the skies, which tells the own picture from the others in the PNG.
    calls_->ownSink->setVideoFrame(syntheticFrame(QColor(0xD8, 0x6F, 0x4F), {320, 180}));
    (void)root;
  }

  std::unique_ptr<WindowGroupCallLayer> layer;
  bool mobile_ = false;
};

TEST_F(GroupCallShots, TheGridOfTwoFourAndNinePeople) {
  for (const int people : {2, 4, 9}) {
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 people, %2").arg(people).arg(dark ? "dark" : "light").toStdString());
      makeLayer();
      QQuickItem* root = showLayer(dark);
      ASSERT_NE(root, nullptr);
      // The user takes one of the seats, so nine people means callOf(8), and the nine tiles
      // expected below include the own one.
      const GroupCallInfo call = callOf(people - 1);
      calls_->show(call);
      clock_.advance(0);
      ASSERT_NE(velaro::testing::findItem(root, "desktop-group-call-view"), nullptr);
      // Lets the page create its tiles and register their sinks; feed() would fail on a missing
      // sink otherwise.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      feed(root, call);
      EXPECT_EQ(layer->screen()->tiles()->rowCount(), people);
      save(QStringLiteral("group-call-%1").arg(people), dark);
      finish();
    }
  }
}

// One layer is taken from ringing through active to ended, since what Escape does depends on the
// phase and on whether the sheet is open.
TEST_F(GroupCallShots, TheMembersSheetAndTheInvitation) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    makeLayer();
    QQuickItem* root = showLayer(dark);
    ASSERT_NE(root, nullptr);
    calls_->show(callIn(GroupCallPhase::ringing));
    clock_.advance(0);
    ASSERT_NE(velaro::testing::findItem(root, "group-call-accept"), nullptr);
    save(QStringLiteral("group-call-ringing"), dark);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_NE(layer->screen(), nullptr) << "Escape leaves no ringing call";
    GroupCallInfo call = callOf(2);
    call.video = false;
    // The invitations are 10 and 90 seconds old by the test clock; the ring item is checked for
    // the older one, S-more3.
    call.invites = {{.atMs = clock_.nowMs() - 10'000, .by = account_->sid(), .sid = "S-more2"},
                    {.atMs = clock_.nowMs() - 90'000, .by = account_->sid(), .sid = "S-more3"}};
    calls_->show(call);
    layer->screen()->openMembers();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_NE(velaro::testing::findItem(root, "group-call-members"), nullptr);
    EXPECT_NE(velaro::testing::findItem(root, "ring-S-more3"), nullptr);
    save(QStringLiteral("group-call-members"), dark);
    expectDrawn(root, {{"group-call-members-close", "clear"}, {"group-call-members-add", "add"}});
    QTest::keyClick(&view, Qt::Key_Escape);
    // The sheet has to be gone before the next Escape is sent, or that key could still go to the
    // sheet instead of the page.
    EXPECT_TRUE(until([&] { return velaro::testing::findItem(root, "group-call-members") == nullptr; }));
    calls_->show(callIn(GroupCallPhase::ended));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(layer->screen(), nullptr) << "Escape leaves the page of an ended call";
    finish();
  }
}

// The phone's page: square tiles in one to three columns, an active video
// call of two over the whole page with the own picture in the inset, the
// invitation and the members sheet.
TEST_F(GroupCallShots, ThePhonesGridFullScreenInvitationAndMembersSheet) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    for (const int people : {2, 4, 9}) {
      SCOPED_TRACE(people);
      makeLayer();
      QQuickItem* root = showLayer(dark, true);
      ASSERT_NE(root, nullptr);
      GroupCallInfo call = callOf(people - 1);
      call.video = people != 2;  // two in a voice call: the grid, not the two pictures
      if (!call.video) {
        // callOf gave p0 a stream, which a voice call must not have.
        for (calls::GroupCallMember& member : call.members) member.stream.reset();
      }
      calls_->show(call);
      clock_.advance(0);
      ASSERT_NE(pageItem(), nullptr);
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      // Without video there are no member streams to fill, and feed() would still insist on a sink
      // for the own picture.
      if (call.video) feed(root, call);
      QQuickItem* grid = find("group-call-grid");
      ASSERT_NE(grid, nullptr);
      // Two and four people stand in two columns; nine fill three columns and three rows.
      const int columns = people == 2 ? 2 : people == 4 ? 2 : 3;
      EXPECT_EQ(grid->property("columns").toInt(), columns);
      save(QStringLiteral("mobile-group-call-%1").arg(people), dark);
      finish();
    }

    makeLayer();
    QQuickItem* root = showLayer(dark, true);
    // Again two people, but with video left on, which is what leads to the full-screen page
    // instead of the grid above.
    GroupCallInfo call = callOf(1);
    calls_->show(call);
    clock_.advance(0);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    feed(root, call);
    ASSERT_TRUE(layer->screen()->fullScreen());
    EXPECT_TRUE(find("group-call-other")->isVisible());
    save(QStringLiteral("mobile-group-call-full"), dark);
    click(find("call-pip"));
    EXPECT_TRUE(pageItem()->property("swapped").toBool()) << "a tap on the inset swaps the pictures";
    EXPECT_TRUE(find("group-call-flip-large")->isVisible());
    save(QStringLiteral("mobile-group-call-full-swapped"), dark);
    expectDrawn(root, {{"group-call-flip-large", "flip"}});
    // A fixed point in the view, not the centre of an item: it has to land on the bare picture,
    // clear of any control.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(195, 420));
    EXPECT_TRUE(pageItem()->property("hidden").toBool()) << "a tap on the picture hides the controls";
    EXPECT_FALSE(find("group-call-flip-large")->isVisible());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_NE(layer->screen(), nullptr) << "back leaves no live call";
    finish();

    makeLayer();
    root = showLayer(dark, true);
    calls_->show(callIn(GroupCallPhase::ringing));
    clock_.advance(0);
    ASSERT_NE(find("group-call-accept"), nullptr);
    save(QStringLiteral("mobile-group-call-ringing"), dark);
    call = callOf(2);
    call.video = false;
    call.invites = {{.atMs = clock_.nowMs() - 10'000, .by = account_->sid(), .sid = "S-more2"},
                    {.atMs = clock_.nowMs() - 90'000, .by = account_->sid(), .sid = "S-more3"}};
    calls_->show(call);
    // Opens the sheet with a tap on the page's own button, where the desktop test calls
    // openMembers() directly.
    click(find("group-call-members-button"));
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_NE(find("group-call-members"), nullptr);
    EXPECT_NE(find("ring-S-more3"), nullptr);
    save(QStringLiteral("mobile-group-call-members"), dark);
    expectDrawn(root, {{"group-call-members-add", "add"}});
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_TRUE(until([&] { return find("group-call-members") == nullptr; })) << "Escape closes the sheet first";
    calls_->show(callIn(GroupCallPhase::ended));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(layer->screen(), nullptr) << "back leaves an ended call's page";
    finish();
  }
}

// Right to left, the phone's grid starts at the right, and the inset and
// the flip chip over the large own picture trade sides.
TEST_F(GroupCallShots, ThePhonesTilesAndInsetAreMirroredRightToLeft) {
  // The horizontal middle of an item in the scene, so comparing it with half the view's width
  // tells which side the item is on.
  const auto centre = [](QQuickItem* item) { return item->mapToScene({item->width() / 2, 0}).x(); };
  makeLayer();
  QQuickItem* root = showLayer(false, true, true);
  // Three others and the user make the four tiles of the picture's name. No frames are fed, as the
  // check is on position alone.
  GroupCallInfo call = callOf(3);
  calls_->show(call);
  clock_.advance(0);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QQuickItem* grid = find("group-call-grid");
  ASSERT_NE(grid, nullptr);
  QQuickItem* own = nullptr;
  for (QQuickItem* item : grid->childItems()) {
    // The prefix picks the tiles out of the grid's other children, and the property picks the
    // user's own among them.
    if (item->objectName().startsWith("group-call-tile-") && item->property("own").toBool()) own = item;
  }
  ASSERT_NE(own, nullptr);
  EXPECT_GT(centre(own), view.width() / 2) << "the first column is on the right";
  save(QStringLiteral("mobile-group-call-4-rtl"), false);
  finish();

  makeLayer();
  root = showLayer(false, true, true);
  call = callOf(1);
  calls_->show(call);
  clock_.advance(0);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  feed(root, call);
  QQuickItem* pip = find("call-pip");
  ASSERT_NE(pip, nullptr);
  // The inset may not be in its final place right after the events are processed, so its side is
  // polled for up to 20 seconds before the tap.
  EXPECT_TRUE(QTest::qWaitFor([&] { return centre(pip) < view.width() / 2; }, 20'000))
      << "the inset on the left";
  click(pip);
  QQuickItem* flip = find("group-call-flip-large");
  ASSERT_TRUE(flip->isVisible());
  EXPECT_GT(centre(flip), view.width() / 2) << "away from the inset";
  save(QStringLiteral("mobile-group-call-full-rtl"), false);
  finish();
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
