#pragma once

#include <qcoro/qcorosignal.h>

#include <QStringList>
#include <functional>

#include "chat_fixture.h"
#include "links/link_fetcher.h"
#include "links/link_meta_cache.h"
#include "notes/note_viewer.h"
#include "preferences/change_counter.h"
#include "runtime/errors.h"

// A friend's conversation and a group with links and notes others sent,
// for the tests of the received links and notes lists.
namespace velaro::app::testing {

// Answers one page, with a name; every other address has none.
class OneNamedPage final : public LinkFetcher {
 public:
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl url, qint64) override {
    if (url.toString() == QStringLiteral("https://x.example"))
      co_return FetchedBody{"<title>示例站点</title>", QStringLiteral("text/html")};
    co_return std::nullopt;
  }
};

// Notes the notes it is asked to show and ends each once told to, as shown
// or failed.
class HeldNoteViewer final : public notes::NoteViewer {
 public:
  QCoro::Task<void> showNote(AccountPtr, QString messageId, MediaInfo, QPointer<QObject>) override {
    shown << messageId;
    co_await qCoro(&gate_, &ChangeCounter::changed);
    if (failing_) throw StateError(QStringLiteral("打开失败"));
  }
  void finish(bool fail) {
    failing_ = fail;
    gate_.bump();
  }
  QStringList shown;

 private:
  ChangeCounter gate_;
  bool failing_ = false;
};

class ReceivedSharesTest : public ChatTest {
 protected:
  ReceivedSharesTest() {
    peer_->nickname = QStringLiteral("周晓雨");
    peer_->markChanged();
    amy_ = addFriend(*account_, QStringLiteral("S-amy"));
    amy_->nickname = QStringLiteral("Amy");
    amy_->markChanged();
    state().enterMaster(identity_);
    state().switchTo(account_);
  }

  // Received in the friend's conversation ms milliseconds after the epoch.
  static models::Message linkMessage(const QString& id, qint64 ms, const QString& text) {
    return models::Message({.id = id, .at = models::timeFromMilliseconds(ms), .text = text, .link = true});
  }
  static models::Message noteMessage(const QString& id, qint64 ms, const QString& name, const QByteArray& thumb) {
    MediaInfo media;
    media.kind = QStringLiteral("file");
    media.name = name;
    media.mime = QStringLiteral("application/vnd.sorvani.note");
    media.thumb = thumb;
    return models::Message({.id = id, .at = models::timeFromMilliseconds(ms), .media = media});
  }
  static models::Message changed(const models::Message& message,
                                 const std::function<void(models::Message::Fields&)>& change) {
    models::Message::Fields fields = message.fields();
    change(fields);
    return models::Message(std::move(fields));
  }
  // "徒步群", with the friend, Amy and the account; made when missing.
  GroupPtr group() {
    if (account_->groups.isEmpty()) {
      auto made = std::make_shared<models::Group>(QStringLiteral("G-hike"), 1, QByteArray("mls"));
      made->name = QStringLiteral("徒步群");
      made->members = {{account_->sid(), 0, true}, {peer_->sid, 1, false}, {amy_->sid, 2, false}};
      account_->groups.append(made);
    }
    return account_->groups.first();
  }

  FriendPtr amy_;
  OneNamedPage pages;
  LinkMetaCache previews{pages};
  HeldNoteViewer notes;
};

}  // namespace velaro::app::testing
