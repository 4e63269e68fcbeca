// The received links and notes lists over a real application state: what
// each row shows, how rows follow the state in place, and opening and
// forwarding an item once at a time.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>

#include "chat_fixture.h"
#include "forwarding/forward_hooks.h"
#include "l10n/localisation.h"
#include "model_signals.h"
#include "received_test_fixture.h"
#include "screens/kit/dialog_list_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/option_sheet_model.h"
#include "screens/received/received_list_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Opens nothing: notes each address and answers once told to.
class GatedBrowser final : public UrlLauncher {
 public:
  // The address is noted before the first suspension, so a test can read it as soon as the open
  // has reached the browser. The task then waits for the gate's next change, which keeps the item
  // in its opening state for as long as the test wants.
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened << url.toString();
    co_await qCoro(&gate_, &ChangeCounter::changed);
    co_return true;
  }
  // Wakes the opens that are waiting now. A release is not stored: an open that starts afterwards
  // waits for the next one.
  void release() { gate_.bump(); }
  QStringList opened;

 private:
  ChangeCounter gate_;
};

class ReceivedList : public ReceivedSharesTest {
 protected:
  // The forward hook is shared by the code under test and lies outside the fixture. Here it only
  // notes the id of the message, so no forward page is needed.
  ReceivedList() {
    forwardHooks() = {.open = [this](QObject*, AccountPtr, models::Message message) { forwarded << message.id(); },
                      .openAll = {}};
  }
  // The hook installed above captures this fixture, so it has to be replaced before the fixture is
  // gone; otherwise a later forward would call into a destroyed object.
  ~ReceivedList() override { forwardHooks() = noForwardPage(); }

  // Builds a list over the fixture's state and fakes. The opening set is passed in rather than
  // made here because lists given the same set share their marks of what is being opened. The
  // tester is a child of the model and dies with it.
  std::unique_ptr<ReceivedListModel> list(ReceivedListModel::Kind kind, OpeningSet& opening) {
    auto model = std::make_unique<ReceivedListModel>(
        ReceivedListServices{.state = state(), .ui = ui, .clock = clock_, .home = home, .browser = browser,
                             .previews = &previews, .notes = &notes, .links = opening},
        account_, kind);
    // Checks every signal of the model for as long as it lives.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal, model.get());
    return model;
  }
  std::unique_ptr<ReceivedListModel> links() { return list(ReceivedListModel::Kind::Links, linksOpening); }
  std::unique_ptr<ReceivedListModel> notesList() { return list(ReceivedListModel::Kind::Notes, linksOpening); }
  // Flattens each row to "id | title | address | source", so one comparison covers order and
  // content and a failure prints the whole list.
  static QStringList shown(const ReceivedListModel& model) {
    QStringList lines;
    for (const ReceivedRow& row : model.rows()) {
      lines << row.id + " | " + row.title + " | " + row.address + " | " + row.source;
    }
    return lines;
  }

  WindowUiHost ui{clock_};
  HomeModel home{state()};
  GatedBrowser browser;
  OpeningSet linksOpening;
  QStringList forwarded;
};

TEST_F(ReceivedList, LinkRowsShowTheAddressThePageNameAndWhereTheyCameFrom) {
  using models::Message;
  // Five links go in and three come out of this chat. "mine" is dropped because the account sent
  // it, "words" because more text follows the address. The blank after the address of "broadcast"
  // does not count as text and is cut from the row.
  chat()->messages() = {
      linkMessage("plain", 10, "https://www.example.org/a"),
      linkMessage("named", 20, "https://x.example"),
      changed(linkMessage("broadcast", 30, "https://y.example/b "), [](Message::Fields& f) { f.notice = "n1"; }),
      changed(linkMessage("mine", 40, "https://z.example"), [](Message::Fields& f) { f.out = true; }),
      linkMessage("words", 50, "https://z.example and more"),
  };
  // A group row names the sender and the group, so the message needs a sender. Its time of 25 puts
  // it between "broadcast" at 30 and "named" at 20, which shows that the chats are merged by time.
  group()->messages() = {changed(linkMessage("grouped", 25, "https://w.example/"), [this](Message::Fields& f) {
    f.from = amy_->sid;
  })};
  // The messages were replaced directly in the state, so the listeners must be told before a list
  // can show them.
  state().notifyListeners();
  const auto model = links();
  ASSERT_TRUE(until([&] { return model->rows().size() == 4 && model->rows()[2].title == "示例站点"; }));
  EXPECT_EQ(shown(*model), (QStringList{
                               "broadcast | y.example | https://y.example/b | 周晓雨 · 群发",
                               "grouped | w.example | https://w.example/ | Amy · 徒步群",
                               "named | 示例站点 | https://x.example | 周晓雨",
                               "plain | example.org | https://www.example.org/a | 周晓雨",
                           }))
      << "newest first; the own link and the one followed by words are not listed";
  EXPECT_EQ(model->rows()[2].picture, QByteArray()) << "no icon came with the page";
  EXPECT_FALSE(model->empty());
}

TEST_F(ReceivedList, NoteRowsShowTheTitleAndTheThumbnailAndTheNoteTheRightPaneShows) {
  chat()->messages() = {noteMessage("n1", 10, "周末计划.snote", "jpeg"), noteMessage("n2", 20, "清单", "")};
  state().notifyListeners();
  const auto model = notesList();
  ASSERT_EQ(model->rows().size(), 2);
  EXPECT_EQ(model->rows()[0].title, "清单") << "a name without the extension stays whole";
  EXPECT_EQ(model->rows()[0].picture, QByteArray()) << "no thumbnail: the note icon";
  EXPECT_EQ(model->rows()[1].title, "周末计划");
  EXPECT_EQ(model->rows()[1].picture, QByteArray("jpeg"));
  EXPECT_EQ(model->rows()[1].address, QString());

  ModelSignals signalLines(*model);
  // The newer n2 is row 0, so opening n1 must announce a change of row 1 alone.
  home.open({"received-note", "n1"});
  EXPECT_EQ(signalLines.take(), (QStringList{"change 1"}));
  EXPECT_TRUE(model->rows()[1].selected);
  // The same note id under another kind of page does not count: the row is selected only while the
  // right pane shows it as a received note.
  home.open({"feed-note", "n1", "x"});
  EXPECT_FALSE(model->rows()[1].selected);
}

TEST_F(ReceivedList, RowsFollowTheStateInPlace) {
  chat()->messages() = {linkMessage("a", 10, "https://a.example")};
  state().notifyListeners();
  const auto model = links();
  ModelSignals signalLines(*model);
  // The signal is expected only when the list turns empty or stops being so. The single inserts
  // and removals below leave "a" in place and must not raise it.
  QSignalSpy emptiness(model.get(), &ReceivedListModel::rowsChanged);

  chat()->messages().append(linkMessage("b", 20, "https://b.example"));
  state().notifyListeners();
  EXPECT_EQ(signalLines.take(), (QStringList{"insert 0-0"})) << "the new link on top";

  struct Case {
    const char* what;
    std::function<void(models::Message::Fields&)> change;
  };
  const Case gone[] = {
      {"recalled", [](auto& f) { f.recalled = true; }},
      {"burning", [](auto& f) { f.burnTtl = 10; }},
      {"sealed", [](auto& f) { f.sealed = QByteArray("x"); }},
      {"burned", [](auto& f) { f.burned = models::BurnEnd::viewed; }},
  };
  // "b" is the second message but the first row, since the newest is on top. Each change makes it
  // unfit for the list and must remove row 0 alone; putting the plain message back must insert it
  // there again, which also resets the state for the next case.
  for (const Case& test : gone) {
    chat()->messages()[1] = changed(chat()->messages()[1], test.change);
    state().notifyListeners();
    EXPECT_EQ(signalLines.take(), (QStringList{"remove 0-0"})) << test.what;
    chat()->messages()[1] = linkMessage("b", 20, "https://b.example");
    state().notifyListeners();
    EXPECT_EQ(signalLines.take(), (QStringList{"insert 0-0"})) << test.what;
  }
  EXPECT_EQ(emptiness.count(), 0) << "never empty on the way";

  chat()->messages().clear();
  state().notifyListeners();
  EXPECT_TRUE(model->empty());
  EXPECT_EQ(emptiness.count(), 1);
  EXPECT_EQ(model->emptyText(), "还没有收到网址");
  EXPECT_EQ(notesList()->emptyText(), "还没有收到笔记");
}

TEST_F(ReceivedList, ALinkOpensOnceAtATimeInEveryList) {
  chat()->messages() = {linkMessage("a", 10, "https://a.example/x ")};
  state().notifyListeners();
  const auto column = links();
  const auto page = links();
  // The first call marks the link and then waits in the browser. The second call on the same list
  // and the one on the other list both find the mark and do nothing, so one address is noted while
  // both lists show the row as opening.
  column->open(0);
  column->open(0);
  page->open(0);
  EXPECT_EQ(browser.opened, (QStringList{"https://a.example/x"})) << "asked no question, opened once";
  EXPECT_TRUE(column->rows()[0].opening);
  EXPECT_TRUE(page->rows()[0].opening);

  browser.release();
  ASSERT_TRUE(until([&] { return !column->rows()[0].opening; }));
  EXPECT_FALSE(page->rows()[0].opening);
  page->open(0);
  EXPECT_EQ(browser.opened.size(), 2) << "once ended it opens again";
  // Ends the second open too, so that none is left waiting when the test is over.
  browser.release();
}

TEST_F(ReceivedList, ALinkWithALoginOpensSignedForTheAccount) {
  // The expiry is counted from the fixture's clock, which leaves the login an hour to run whatever
  // the real time is.
  const qint64 exp = clock_.nowSeconds() + 3600;
  chat()->messages() = {changed(linkMessage("auth", 10, "https://a.example/"), [exp](models::Message::Fields& f) {
    f.linkAuth = LinkAuthInfo{.token = QByteArray(32, 7), .exp = exp, .callback = {}, .ext = {}};
  })};
  state().notifyListeners();
  const auto model = links();
  model->open(0);
  // The address with a login is not handed over at once, so the test waits for it. Only its start
  // and the fact that something was added are checked, not the added part itself.
  ASSERT_TRUE(until([&] { return !browser.opened.isEmpty(); }));
  EXPECT_TRUE(browser.opened[0].startsWith("https://a.example/")) << browser.opened[0].toStdString();
  EXPECT_NE(browser.opened[0], "https://a.example/") << "the address with the account's access";
  browser.release();
  ASSERT_TRUE(until([&] { return !model->rows()[0].opening; }));
}

TEST_F(ReceivedList, ANoteOpensOnceAtATimeAndItsSpinnerEndsAlsoOnFailure) {
  chat()->messages() = {noteMessage("n1", 10, "计划.snote", "")};
  state().notifyListeners();
  const auto model = notesList();
  model->open(0);
  model->open(0);
  EXPECT_EQ(notes.shown, (QStringList{"n1"}));
  EXPECT_TRUE(model->rows()[0].opening);

  notes.finish(true);
  ASSERT_TRUE(until([&] { return !model->rows()[0].opening; })) << "cleared after a failure too";
  // That the note can be opened again shows the mark was really removed, not just hidden in the
  // row. Both outcomes of finish have to clear it.
  model->open(0);
  EXPECT_EQ(notes.shown.size(), 2);
  notes.finish(false);
  ASSERT_TRUE(until([&] { return !model->rows()[0].opening; }));
}

TEST_F(ReceivedList, TheMenuAndTheLongPressForwardTheMessage) {
  chat()->messages() = {linkMessage("a", 10, "https://a.example"), linkMessage("b", 20, "https://b.example")};
  state().notifyListeners();
  const auto model = links();
  ASSERT_EQ(model->menuEntries().size(), 1);
  EXPECT_EQ(model->menuEntries()[0].toMap()["label"], "转发");
  // Row 1 is the older message, "a".
  model->forward(1);
  EXPECT_EQ(forwarded, (QStringList{"a"}));

  model->showActions(0);
  auto* sheet = qobject_cast<OptionSheetModel*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1));
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->options().size(), 1);
  EXPECT_EQ(sheet->options()[0].toMap()["label"], "转发");
  // A new link arrives while the sheet is up: the choice still names the pressed one.
  chat()->messages().append(linkMessage("c", 30, "https://c.example"));
  state().notifyListeners();
  // By now "c" is row 0 and "b" has moved to row 1. A sheet that remembered the row number 0 would
  // forward "c"; it has to keep hold of the message pressed.
  sheet->choose("forward");
  ASSERT_TRUE(until([&] { return forwarded.size() == 2; }));
  EXPECT_EQ(forwarded[1], "b");
}

TEST_F(ReceivedList, TextsFollowTheLanguage) {
  const auto model = links();
  QSignalSpy texts(model.get(), &ReceivedListModel::textsChanged);
  EXPECT_EQ(model->title(), "网址") << "the key's disambiguator is cut";
  // The language outlives this test, so the guard puts it back even when a check ends the test
  // early.
  const auto back = qScopeGuard([] { setCurrentLang(Lang::hans); });
  setCurrentLang(Lang::en);
  EXPECT_GE(texts.count(), 1);
  EXPECT_EQ(model->title(), "Links");
  // The first check alone would also pass if the text had no translation and came back unchanged;
  // the second rules that out.
  EXPECT_EQ(model->emptyText(), t("还没有收到网址"));
  EXPECT_NE(model->emptyText(), "还没有收到网址");
}

}  // namespace
}  // namespace velaro::app::testing
