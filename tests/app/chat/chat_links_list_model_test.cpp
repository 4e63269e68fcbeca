/*
 * Follows one opening of a chat's link list from messages to rows. reload builds the rows at once,
 * newest first, and the cache fetches the page previews in the background; when one arrives, its
 * row changes in place without a reset. The fetcher answers a single address and counts its calls,
 * which shows both the fallback name of a dead site and that a second opening fetches nothing
 * again.
 */
#include "chat/chat_links_list_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "message_builders.h"
#include "network/transport_errors.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

// Answers one page; every other address fails like a dead host.
class OnePageFetcher final : public LinkFetcher {
 public:
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl url, qint64 /*maxBytes*/) override {
    // Counted before the address is looked at, so failed fetches count as well.
    ++fetches;
    if (url.toString() == QStringLiteral("https://x.example")) {
      co_return FetchedBody{"<title>示例站点</title>", QStringLiteral("text/html")};
    }
    throw SocketException(QStringLiteral("no route"));
  }
  int fetches = 0;
};

TEST(ChatLinksList, NewestFirstWithNamesThatFollowThePreviews) {
  OnePageFetcher fetcher;
  LinkMetaCache cache(fetcher);
  ChatLinksListModel links(cache);
  // Checks the model's consistency each time it signals a change, and aborts the run on a breach.
  // It is attached before the first reload so that this reset is covered too.
  QAbstractItemModelTester tester(&links, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(links.emptyText(), QStringLiteral("这个会话里还没有网址"));

  QSignalSpy changed(&links, &QAbstractItemModel::dataChanged);
  QSignalSpy resets(&links, &QAbstractItemModel::modelReset);
  links.reload({fixtures::linkMessage("1", QStringLiteral("https://x.example")),
                fixtures::linkMessage("2", QStringLiteral("https://www.y.example/a"))});
  ASSERT_EQ(links.count(), 2);
  const auto role = [&links](int row, ChatLinksListModel::Role which) { return links.data(links.index(row), which); };
  EXPECT_EQ(role(0, ChatLinksListModel::AddressRole).toString(), QStringLiteral("https://www.y.example/a"));
  // Row 1 is the older message, and its forward and delete values carry its address after a
  // prefix.
  EXPECT_EQ(role(1, ChatLinksListModel::ForwardValueRole).toString(), QStringLiteral("forward:https://x.example"));
  EXPECT_EQ(role(1, ChatLinksListModel::DeleteValueRole).toString(), QStringLiteral("delete:https://x.example"));

  while (role(1, ChatLinksListModel::NameRole).toString() != QStringLiteral("示例站点")) ASSERT_TRUE(changed.wait());
  EXPECT_EQ(resets.count(), 1);  // the opening only
  EXPECT_TRUE(std::any_of(changed.cbegin(), changed.cend(),
                          [](const QList<QVariant>& args) { return args[0].toModelIndex().row() == 1; }));
  EXPECT_EQ(role(0, ChatLinksListModel::NameRole).toString(), QStringLiteral("y.example"));
  EXPECT_TRUE(role(0, ChatLinksListModel::IconRole).toByteArray().isEmpty());

  // Opening again asks the cache nothing new.
  const int fetches = fetcher.fetches;
  links.reload({fixtures::linkMessage("1", QStringLiteral("https://x.example"))});
  EXPECT_EQ(links.count(), 1);
  EXPECT_EQ(fetcher.fetches, fetches);
}

}  // namespace
}  // namespace velaro::app::chat
