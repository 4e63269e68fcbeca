// The place dialog through the desktop UI host: what it shows and copies
// for places with and without a name or an address, its map application
// and its closing.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "location_parts.h"
#include "qt_await.h"
#include "screens/location/location_dialog_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the place dialog through its model, with no window: a test asks the window's locations to
// show a place, takes the model from the UI host's dialog list, and compares what it shows, copies
// and opens with a table row. The rows of a table run one after another on one fixture, sharing
// its clipboard, launcher, settings and snack bar. So each row resets what it reads, and ends its
// dialog before the next one opens.
LocationInfo place(double lat, double lng, const QString& name, const QString& addr) {
  return LocationInfo{.lat = lat, .lng = lng, .accuracy = 12, .name = name, .addr = addr};
}

class LocationDialog : public ::testing::Test, protected LocationParts {
 protected:
  // Pending events run first, so that a dialog whose opening is still queued gets into the list.
  // The last row is taken: with one dialog open, rowCount is 1 and the index 0. An empty list, or
  // a last dialog of another type, gives null, which callers must check.
  LocationDialogModel* shown() {
    QCoreApplication::processEvents();
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<LocationDialogModel*>(ui.dialogList()->at(rows - 1));
  }
};

// The coordinates have six decimals, so -33.8568 reads -33.856800. The copied text joins the parts
// the place has by line breaks. The heading that stands in for a missing name is shown but not
// copied: with neither name nor address, the coordinates are copied alone.
TEST_F(LocationDialog, ShowsAndCopiesWhatThePlaceHas) {
  const struct {
    const char* what;
    LocationInfo location;
    QString heading, address, coordinates, copied;
  } cases[] = {
      {"name and address", place(31.2304, 121.4737, "外滩", "上海市黄浦区中山东一路"), "外滩", "上海市黄浦区中山东一路",
       "31.230400, 121.473700", "外滩\n上海市黄浦区中山东一路\n31.230400, 121.473700"},
      {"no name", place(31.2304, 121.4737, "", "上海市黄浦区"), "位置", "上海市黄浦区", "31.230400, 121.473700",
       "上海市黄浦区\n31.230400, 121.473700"},
      {"no address", place(-33.8568, 151.2153, "Sydney Opera House", ""), "Sydney Opera House", "",
       "-33.856800, 151.215300", "Sydney Opera House\n-33.856800, 151.215300"},
      {"neither", place(0, -0.5, "", ""), "位置", "", "0.000000, -0.500000", "0.000000, -0.500000"},
  };
  for (const auto& c : cases) {
    // The outcome holds the running task, which must stay pending until the dialog closes; the
    // checks below ask it for that before and after.
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(c.location));
    LocationDialogModel* dialog = shown();
    ASSERT_NE(dialog, nullptr) << c.what;
    EXPECT_EQ(dialog->kind(), "location");
    EXPECT_EQ(dialog->title(), "位置");
    EXPECT_EQ(dialog->heading(), c.heading) << c.what;
    EXPECT_EQ(dialog->address(), c.address) << c.what;
    EXPECT_EQ(dialog->coordinates(), c.coordinates) << c.what;
    EXPECT_EQ(dialog->latitude(), c.location.lat) << c.what;
    EXPECT_EQ(dialog->longitude(), c.location.lng) << c.what;
    EXPECT_EQ(dialog->openers(), QStringList{"在浏览器中打开"}) << c.what;

    // Without this, text copied in the row before could pass for this row's.
    clipboard.contents.clear();
    dialog->copy();
    EXPECT_EQ(clipboard.contents, c.copied) << c.what;
    EXPECT_EQ(ui.snackController()->text(), "已复制") << c.what;
    EXPECT_FALSE(showing.done()) << c.what << ": copying leaves the dialog open";

    dialog->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << c.what << ": the dialog's task ends when it closes";
    EXPECT_EQ(ui.dialogList()->rowCount(), 0) << c.what;
  }
}

// There is one opener, so index 0 is valid and both 1 and -1 must do nothing, not even show a
// message. A missing web map and a failed launch end in the same message, but only the failed
// launch reaches the launcher.
TEST_F(LocationDialog, TheBrowserOpensTheWebMapAtThePlaceOnlyWhenOneIsSet) {
  const struct {
    const char* what;
    QString origin;
    bool launches;
    int index;
    QStringList opened;
    QString snack;
  } cases[] = {
      {"configured", "https://maps.example", true, 0,
       {"https://maps.example/?mlat=31.2304&mlon=121.4737#map=17/31.2304/121.4737"}, ""},
      {"the launch fails", "https://maps.example", false, 0,
       {"https://maps.example/?mlat=31.2304&mlon=121.4737#map=17/31.2304/121.4737"}, "无法打开地图"},
      {"no web map set", "", true, 0, {}, "无法打开地图"},
      {"no such opener", "https://maps.example", true, 1, {}, ""},
      {"negative index", "https://maps.example", true, -1, {}, ""},
  };
  for (const auto& c : cases) {
    settings.webMapPageOrigin = c.origin;
    launcher.launches = c.launches;
    launcher.opened.clear();
    // A message left from the row before would hide a missing one here: two rows in succession
    // expect the same text. It would also fail the rows that expect none.
    ui.snackController()->dismiss();
    velaro::testing::TaskOutcome<void> showing(locations.showLocation(place(31.2304, 121.4737, "外滩", "")));
    LocationDialogModel* dialog = shown();
    ASSERT_NE(dialog, nullptr) << c.what;
    dialog->openWith(c.index);
    QCoreApplication::processEvents();
    EXPECT_EQ(launcher.opened, c.opened) << c.what;
    // The text counts only while the bar is visible, so a hidden bar compares equal to the empty
    // string.
    EXPECT_EQ(ui.snackController()->visible() ? ui.snackController()->text() : QString(), c.snack) << c.what;
    EXPECT_FALSE(showing.done()) << c.what << ": opening a map leaves the dialog open";
    // Closes by dismiss, where the test above uses close; the task must end either way.
    dialog->dismiss();
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing.done()) << c.what;
  }
}

}  // namespace
}  // namespace velaro::app::testing
