#pragma once

#include <QAbstractItemModel>
#include <QDir>
#include <memory>

#include "app/support/scripted_files.h"
#include "chat_fixture.h"
#include "screens/backup/backup_page_services.h"
#include "scripted_ui_host.h"

// One identity with the current account u1 (a friend, S-peer) and a second
// account u2 that backups can go to, over the real store.
namespace velaro::app::testing {

class BackupPageTest : public ChatTest {
 protected:
  BackupPageTest() {
    archive_ = addAccount(*identity_, QStringLiteral("u2"));
    archive_->note = QStringLiteral("归档");
    await(state().flush());
    home_ = std::make_unique<HomeModel>(state());
  }

  BackupPageServices services() {
    return {.state = state(), .ui = ui_, .clock = clock_, .home = *home_, .clipboard = clipboard_,
            .leave = openInPane(*home_)};
  }

  models::Message add(const AccountPtr& account, const ThreadPtr& thread, models::Message::Fields fields) {
    return addLoggedMessage(account, thread, std::move(fields));
  }

  static QStringList column(QObject* list, int role) {
    auto& model = *qobject_cast<QAbstractItemModel*>(list);
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
    return values;
  }

  ConversationPtr chatWith(const QString& sid, const QString& nickname) {
    FriendPtr contact = addFriend(*account_, sid);
    contact->nickname = nickname;
    contact->markChanged();
    return state().conversationWith(account_, contact);
  }

  // After a restart: both accounts of the new state, and a new home.
  void reloadAll() {
    home_.reset();
    reload();
    archive_ = identity_->subs[1];
    home_ = std::make_unique<HomeModel>(state());
  }

  QStringList logFiles() const {
    return QDir(store_->identityDir(QStringLiteral("m1"))).entryList({QStringLiteral("msg_*.log")}, QDir::Files);
  }

  QStringList paneKey() const { return home_->paneKeyParts(); }

  AccountPtr archive_;
  ScriptedUiHost ui_;
  MemoryClipboard clipboard_;
  std::unique_ptr<HomeModel> home_;
};

}  // namespace velaro::app::testing
