// The place picker through the desktop UI host: what it answers for each
// row it sends from, and its closing without a place.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "location_parts.h"
#include "qt_await.h"
#include "screens/location/location_picker_dialog_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Runs the picker through its model: a scripted position and scripted places go in, a row is sent
// or the dialog closed, and the task returned by pickLocation gives the chosen place or nothing.
// The model fills in over several tasks, so the event loop is run repeatedly before anything is
// read, and again after sending. The position and the places have to be set before the picker
// opens.
class LocationPickerDialog : public ::testing::Test, protected LocationParts {
 protected:
  // Twenty rounds instead of one, because the callers read the position and the nearby list right
  // after this, and those are answered by tasks that may queue further steps.
  LocationPickerDialogModel* shown() {
    for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<LocationPickerDialogModel*>(ui.dialogList()->at(rows - 1));
  }
};

// The accuracy is rounded for display only: 25.6 is shown as 26 metres and answered as 25.6. A
// listed or found place is answered with accuracy 0. A place without a name shows its address as
// the title and leaves the subtitle empty.
TEST_F(LocationPickerDialog, AnswersWithTheRowSentFrom) {
  source.fix = LocationFix{39.9087, 116.3975, 25.6, false};
  places.around = {Place{"故宫博物院", "景山前街 4 号", 39.9163, 116.3972}, Place{"", "东华门大街", 39.914, 116.401}};
  places.found = {Place{"天坛", "", 39.8822, 116.4066}};
  const struct {
    const char* what;
    std::function<void(LocationPickerDialogModel&)> send;
    std::optional<LocationInfo> chosen;
  } cases[] = {
      {"the current position", [](LocationPickerDialogModel& d) { d.sendFirstRow(); },
       LocationInfo{39.9087, 116.3975, 25.6, {}, {}}},
      {"a place nearby", [](LocationPickerDialogModel& d) { d.sendNearby(0); },
       LocationInfo{39.9163, 116.3972, 0, "故宫博物院", "景山前街 4 号"}},
      {"a search result",
       [this](LocationPickerDialogModel& d) {
         d.toggleSearch();
         d.setQuery(QStringLiteral("天坛"));
         // The virtual clock stands still by itself, so a delay before the search would never end
         // without this. The rounds after it let the answer reach the results before row 0 is
         // sent.
         clock.advance(500);
         for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
         d.sendResult(0);
       },
       LocationInfo{39.8822, 116.4066, 0, "天坛", {}}},
      {"closed", [](LocationPickerDialogModel& d) { d.close(); }, std::nullopt},
      {"a row beyond the list", [](LocationPickerDialogModel& d) {
         // Two places are listed, so index 2 is the first one past the end. It must send nothing,
         // and the close after it ends the task without a place.
         d.sendNearby(2);
         d.close();
       }, std::nullopt},
  };
  for (const auto& c : cases) {
    velaro::testing::TaskOutcome<std::optional<LocationInfo>> picking(locations.pickLocation());
    LocationPickerDialogModel* dialog = shown();
    ASSERT_NE(dialog, nullptr) << c.what;
    EXPECT_EQ(dialog->kind(), "location-picker");
    EXPECT_EQ(dialog->firstRowTitle(), "发送你的当前位置") << c.what;
    EXPECT_EQ(dialog->firstRowSubtitle(), "精确到 26 米") << c.what;
    ASSERT_EQ(dialog->nearby().size(), 2) << c.what;
    EXPECT_EQ(dialog->nearby()[1].toMap()["title"], "东华门大街") << c.what << ": a place without a name";
    EXPECT_EQ(dialog->nearby()[1].toMap()["subtitle"], "") << c.what;
    c.send(*dialog);
    for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
    // Must hold before take below, which reads the answer of a finished task.
    ASSERT_TRUE(picking.done()) << c.what;
    EXPECT_EQ(picking.take(), c.chosen) << c.what;
  }
}

// The fixture's source has no fix, so asking for the position throws the failure set here. The
// first row stays disabled until the map comes to rest on a point.
TEST_F(LocationPickerDialog, WithoutAPositionTheBarSaysWhy) {
  source.failure = LocationFailure::servicesOff;
  velaro::testing::TaskOutcome<std::optional<LocationInfo>> picking(locations.pickLocation());
  LocationPickerDialogModel* dialog = shown();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->barShown());
  EXPECT_TRUE(dialog->barIsFailure());
  EXPECT_EQ(dialog->barMessage(), "定位服务已关闭，请在系统设置中打开");
  EXPECT_FALSE(dialog->hasUser());
  EXPECT_FALSE(dialog->firstRowEnabled());
  dialog->sendFirstRow();
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
  EXPECT_FALSE(picking.done()) << "a disabled row sends nothing";
  // Stands in for the map coming to rest. The first row now sends this point, with accuracy 0
  // because it was chosen and not measured.
  dialog->mapIdle(31.2304, 121.4737);
  dialog->sendFirstRow();
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
  ASSERT_TRUE(picking.done());
  EXPECT_EQ(picking.take(), (LocationInfo{31.2304, 121.4737, 0, {}, {}}));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
