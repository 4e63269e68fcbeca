/*
 * Drives the album page model without a window: the fixture's page() builds one over made-up
 * messages, with an opener that records the URL and answers with a small red PNG, or throws
 * BlobExpired for a URL ending in /7. The tests read titles, menu entries, scroll offsets, the
 * picture cache and the open state straight from the model. Loading and deleting run as
 * coroutines, so a test acts, then turns the event loop before it checks the result.
 */
#include "viewers/album_page_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/screens/scripted_ui_host.h"
#include "media/blob_errors.h"
#include "png_bytes.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Gives up after 1000 turns of the event loop, so a load that never ends fails the ASSERT_TRUE
// around it instead of hanging; the condition is asked once more at the end to tell the two cases
// apart.
bool until(const std::function<bool()>& condition) {
  for (int turn = 0; turn < 1000 && !condition(); ++turn) QCoreApplication::processEvents();
  return condition();
}

models::Message item(int n, const char* kind = "image", bool out = false) {
  return models::Message(models::Message::Fields{
      .id = QStringLiteral("m%1").arg(n), .out = out, .at = models::timeFromMilliseconds(1'700'000'000'000),
      .media = MediaInfo{.kind = kind, .url = QStringLiteral("https://blob/%1").arg(n), .width = 300, .height = 300}});
}

class AlbumPageTest : public ::testing::Test {
 protected:
  std::unique_ptr<AlbumPageModel> page(QList<models::Message> messages, AlbumPageRequest request = {}) {
    // These three fields are overwritten whatever the caller's request holds, so a test that needs
    // its own opener builds the model itself. The opener captures the fixture, which therefore has
    // to outlive the model.
    request.messages = std::move(messages);
    request.senderName = "Bob";
    request.open = [this](MediaInfo media) -> QCoro::Task<QByteArray> {
      opened_.append(media.url);
      if (media.url.endsWith("/7")) throw BlobExpired();
      QImage image(8, 8, QImage::Format_RGB32);
      image.fill(Qt::red);
      co_return velaro::testing::pngBytes(image);
    };
    return std::make_unique<AlbumPageModel>(std::move(request), AlbumPageModel::Services{.ui = ui_});
  }
  ScriptedUiHost ui_;
  QStringList opened_;
};

TEST_F(AlbumPageTest, TheTitleNamesTheSenderAndTheSubtitleCountsTheKinds) {
  EXPECT_EQ(page({item(1), item(2), item(3)})->subtitle(), "3 张照片");
  EXPECT_EQ(page({item(1, "video"), item(2, "video")})->subtitle(), "2 个视频");
  EXPECT_EQ(page({item(1), item(2), item(3, "video")})->subtitle(), "3 项");
  EXPECT_EQ(page({item(1)})->title(), "Bob");
  EXPECT_EQ(page({item(1, "image", true)})->title(), "你");
}

TEST_F(AlbumPageTest, TheMenuOffersOnlyWhatItWasGiven) {
  const auto ids = [](const AlbumPageModel& model) {
    QStringList list;
    for (const QVariant& entry : model.menu()) list.append(entry.toMap()["id"].toString());
    return list;
  };
  AlbumPageRequest none;
  none.remove = []() -> QCoro::Task<bool> { co_return false; };
  EXPECT_EQ(ids(*page({item(1), item(2)}, none)), QStringList{"delete"}) << "nothing forwardable: delete alone";
  AlbumPageRequest every = none;
  every.forwardAll = [] {};
  every.saveable = {item(1)};
  media::FolderMediaSaver gallery("/nowhere", "/nowhere");
  every.messages = {item(1)};
  every.open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
  AlbumPageModel withGallery(every, AlbumPageModel::Services{.ui = ui_, .gallery = &gallery});
  EXPECT_EQ(ids(withGallery), (QStringList{"forward", "save", "delete"}));
}

TEST_F(AlbumPageTest, ItOpensScrolledToTheTappedItemWithinTheList) {
  struct Row {
    int initial;
    qreal viewport;
    qreal offset;
  };
  const QList<qreal> squares{1, 1, 1};  // 3 x 400 + 2 x 6 = 1212 on a 400-wide page
  // Item 2 starts at 2 x (400 + 6) = 812. A 400-high viewport can scroll exactly that far (1212 -
  // 400), a 700-high one stops at 1212 - 700 = 512, and a 1300-high one is taller than the
  // content, so the offset stays 0.
  for (const Row row : {Row{2, 400, 812}, Row{2, 700, 512}, Row{0, 400, 0}, Row{2, 1300, 0}}) {
    EXPECT_DOUBLE_EQ(AlbumPageModel::initialOffset(squares, row.initial, 400, row.viewport), row.offset)
        << "at " << row.initial << " in " << row.viewport;
  }
  EXPECT_EQ(page({item(1), item(2)}, {.initial = 9})->initial(), 1) << "beyond the end: the last";
  EXPECT_EQ(page({item(1), item(2)}, {.initial = -1})->initial(), 0);
}

TEST_F(AlbumPageTest, TheNinthPictureLetsTheLeastRecentlyUsedGoAndExpiredItemsSaySo) {
  QList<models::Message> nine;
  // The seventh message gets number 70, as a URL ending in /7 would throw instead of giving a
  // picture.
  for (int n = 1; n <= 9; ++n) nine.append(item(n == 7 ? 70 : n));
  auto model = page(nine);
  for (int i = 0; i < 8; ++i) model->showItem(i);
  // The cache is filled to eight first, so that the ninth picture is what pushes one out.
  ASSERT_TRUE(until([&] { return model->cachedPictures().size() == 8; }));
  model->showItem(8);
  ASSERT_TRUE(until([&] { return model->cachedPictures().contains("https://blob/9"); }));
  EXPECT_EQ(model->cachedPictures().size(), 8);
  EXPECT_FALSE(model->cachedPictures().contains("https://blob/1")) << "the oldest goes";

  auto expired = page({item(7)});
  expired->showItem(0);
  ASSERT_TRUE(until([&] { return expired->itemList().item(0).expired; }));
}

TEST_F(AlbumPageTest, DeleteClosesThePageOnlyWhenTheAlbumWentAndTheViewerCanLeaveIt) {
  bool answer = false;
  AlbumPageRequest request;
  request.remove = [&]() -> QCoro::Task<bool> { co_return answer; };
  std::function<void()> leave;
  request.openItem = [&](models::Message, std::function<void()> back) { leave = std::move(back); };
  auto model = page({item(1), item(2)}, request);
  model->choose("delete");
  // A single turn, since a declined delete changes nothing that until() could wait for.
  QCoreApplication::processEvents();
  EXPECT_TRUE(model->isOpen()) << "not confirmed: the page stays";
  answer = true;
  model->choose("delete");
  ASSERT_TRUE(until([&] { return !model->isOpen(); }));

  auto other = page({item(1), item(2)}, request);
  other->openItem(1);
  ASSERT_TRUE(leave);
  leave();
  EXPECT_FALSE(other->isOpen()) << "the viewer above closes the page under it";
}

}  // namespace
}  // namespace velaro::app::testing
