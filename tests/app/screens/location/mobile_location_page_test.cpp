// The phone's place page through the UI host: the user's position looked
// up once without asking, the two round buttons, the sheet of map
// applications with its copy row, and sharing through the mail program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrlQuery>

#include "l10n/localisation.h"
#include "mobile/location/location_page_model.h"
#include "location_parts.h"
#include "qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Chosen so that each way of writing it differs: the details and the copied text pad it to six
// decimals, the browser link keeps the four given, and the accuracy of 25.6 shows as 26.
const LocationInfo kBund{.lat = 31.2304, .lng = 121.4737, .accuracy = 25.6, .name = "外滩", .addr = "中山东一路"};

class MobileLocationPage : public ::testing::Test, protected LocationParts {
 protected:
  // Both origins are the same host, so the links expected below are told apart by path and query
  // alone.
  MobileLocationPage() {
    settings.webMapPageOrigin = QStringLiteral("https://maps.example");
    settings.webMapSearchOrigin = QStringLiteral("https://maps.example");
  }

  // Starts the page and keeps its task in showing_, then gives the event loop five rounds for the
  // queued steps. Returns the newest dialog, or null if there is none or it is of another type.
  // The next call replaces the outcome, so the loops close each page first.
  LocationPageModel* opened(const LocationInfo& location) {
    showing_.emplace(phone.showLocation(location));
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<LocationPageModel*>(ui.dialogList()->at(rows - 1));
  }
  // Empty while the bar is hidden, so a message dismissed between cases does not count as a new
  // one.
  QString snack() { return ui.snackController()->visible() ? ui.snackController()->text() : QString(); }

  std::optional<velaro::testing::TaskOutcome<void>> showing_;
};

TEST_F(MobileLocationPage, ShowsThePlaceAndTheUsersPositionOnlyWhenTheDeviceKnowsIt) {
  for (const bool known : {true, false}) {
    // Set before the page opens, since the position is looked up as it does.
    source.fix = known ? std::optional(LocationFix{31.2, 121.5, 30, false}) : std::nullopt;
    LocationPageModel* page = opened(kBund);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->kind(), "mobile-location");
    EXPECT_EQ(page->title(), "外滩");
    EXPECT_EQ(page->details(), "31.230400, 121.473700 · " + t("精确到 {p0} 米", {{"p0", "26"}}));
    EXPECT_EQ(page->hasMe(), known) << "the position is peeked at, never asked for";
    if (known) {
      EXPECT_EQ(page->meLatitude(), 31.2);
    }
    page->close();
    // The task resumes from the event loop, so done() is read only after this.
    QCoreApplication::processEvents();
    EXPECT_TRUE(showing_->done()) << "going back ends the page";
  }
}

TEST_F(MobileLocationPage, ThePlacesTitleIsPlaceWithoutANameAndTheDetailsAreTheCoordinatesAlone) {
  // With an accuracy of 0 the details drop the whole accuracy part, separator included.
  LocationPageModel* page = opened({.lat = 1.5, .lng = -2.25, .accuracy = 0, .name = {}, .addr = {}});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), t("位置"));
  EXPECT_EQ(page->details(), "1.500000, -2.250000");
}

TEST_F(MobileLocationPage, TheSheetOpensTheMapApplicationOrCopiesTheCoordinatesAndClosesFirst) {
  // Row 0 is the browser, row 1 the copy row, and row 2 lies past the end of the two rows. An
  // empty expectation means that nothing was opened, copied or told.
  const struct {
    const char* what;
    int row;
    bool launches;
    QStringList opened;
    QString copied;
    QString snack;
  } cases[] = {
      {"the browser", 0, true, {"https://maps.example/?mlat=31.2304&mlon=121.4737#map=17/31.2304/121.4737"}, {}, {}},
      {"a launch that fails", 0, false, {"https://maps.example/?mlat=31.2304&mlon=121.4737#map=17/31.2304/121.4737"},
       {}, "无法打开地图"},
      {"the copy row", 1, true, {}, "31.230400, 121.473700", "已复制"},
      {"no such row", 2, true, {}, {}, {}},
  };
  for (const auto& c : cases) {
    // The fakes and the snack bar are shared by all cases, so they are reset before each. A launch
    // that fails still records its link in opened.
    launcher.launches = c.launches;
    launcher.opened.clear();
    clipboard.contents.clear();
    ui.snackController()->dismiss();
    LocationPageModel* page = opened(kBund);
    ASSERT_NE(page, nullptr) << c.what;
    EXPECT_EQ(page->sheetRows(), (QStringList{t("在浏览器中打开"), t("复制坐标")}));
    page->openSheet();
    ASSERT_TRUE(page->sheetShown());
    page->chooseSheetRow(c.row);
    QCoreApplication::processEvents();
    // True only for the row that does not exist: that choice does nothing and leaves the sheet
    // open.
    EXPECT_EQ(page->sheetShown(), c.row == 2) << c.what << ": a chosen row closes the sheet";
    EXPECT_EQ(launcher.opened, c.opened) << c.what;
    EXPECT_EQ(clipboard.contents, c.copied) << c.what;
    EXPECT_EQ(snack(), c.snack) << c.what;
    page->close();
    QCoreApplication::processEvents();
  }
}

TEST_F(MobileLocationPage, SharingHandsTheNameTheAddressAndTheWebLinkToTheMailProgram) {
  const struct {
    const char* what;
    LocationInfo location;
    // A missing name or address leaves no blank line behind: the bare place is the link alone,
    // with 1 and 2 written as 1.000000 and 2.000000.
    QString body;
  } cases[] = {
      {"named", kBund, "外滩\n中山东一路\nhttps://maps.example/search?query=31.230400,121.473700"},
      {"bare",
       {.lat = 1, .lng = 2, .accuracy = 0, .name = {}, .addr = {}},
       "https://maps.example/search?query=1.000000,2.000000"},
  };
  for (const auto& c : cases) {
    launcher.opened.clear();
    LocationPageModel* page = opened(c.location);
    ASSERT_NE(page, nullptr) << c.what;
    page->share();
    QCoreApplication::processEvents();
    ASSERT_EQ(launcher.opened.size(), 1) << c.what;
    const QUrl mail(launcher.opened[0]);
    EXPECT_EQ(mail.scheme(), "mailto") << c.what;
    // The body is percent-encoded in the mail link, so it is decoded fully to compare its line
    // breaks.
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("body", QUrl::FullyDecoded), c.body) << c.what;
    page->close();
    QCoreApplication::processEvents();
  }
}

TEST_F(MobileLocationPage, ThePickerFillsThePageAndAnswersWithTheChosenPlace) {
  source.fix = LocationFix{39.9087, 116.3975, 25, false};
  // The task stays open until a row is sent; its answer is taken only once done() holds.
  velaro::testing::TaskOutcome<std::optional<LocationInfo>> picking(phone.pickLocation());
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  auto* picker = qobject_cast<LocationPickerDialogModel*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1));
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->kind(), "mobile-location-picker");
  picker->sendFirstRow();
  QCoreApplication::processEvents();
  ASSERT_TRUE(picking.done());
  // The first row is the user's own position: the fix's coordinates and accuracy, with neither
  // name nor address.
  EXPECT_EQ(picking.take(), (LocationInfo{39.9087, 116.3975, 25, {}, {}}));
}

}  // namespace
}  // namespace velaro::app::testing
