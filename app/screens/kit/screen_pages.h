#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>

// The meta-object code sees the factories' models whole.
Q_MOC_INCLUDE("screens/account/account_info_model.h")
Q_MOC_INCLUDE("screens/account/blacklist_list_model.h")
Q_MOC_INCLUDE("screens/account/contact_copy_code_model.h")
Q_MOC_INCLUDE("screens/account/contact_copy_progress_model.h")
Q_MOC_INCLUDE("screens/account/mnemonic_page_model.h")
Q_MOC_INCLUDE("screens/add_friend/my_qr_model.h")
Q_MOC_INCLUDE("screens/broadcast/broadcast_pane_model.h")
Q_MOC_INCLUDE("screens/calls/calls_pane_list_model.h")
Q_MOC_INCLUDE("screens/chat/chat_list_model.h")
Q_MOC_INCLUDE("screens/chat/chat_pane_model.h")
Q_MOC_INCLUDE("screens/drafts/group_draft_pane_model.h")
Q_MOC_INCLUDE("screens/favorites/note_editor_model.h")
Q_MOC_INCLUDE("screens/group/group_pane_model.h")
Q_MOC_INCLUDE("screens/group_proposals/group_proposals_model.h")
Q_MOC_INCLUDE("screens/group_proposals/proposal_toast_model.h")
Q_MOC_INCLUDE("screens/home/account_switcher_model.h")
Q_MOC_INCLUDE("screens/moments/friend_feed_model.h")
Q_MOC_INCLUDE("screens/moments/moments_pane_model.h")
Q_MOC_INCLUDE("screens/received/received_list_model.h")
Q_MOC_INCLUDE("screens/onboarding/import_model.h")
Q_MOC_INCLUDE("screens/onboarding/quick_create_model.h")
Q_MOC_INCLUDE("screens/onboarding/record_mnemonic_model.h")
Q_MOC_INCLUDE("screens/onboarding/welcome_model.h")
Q_MOC_INCLUDE("screens/requests/disconnected_page_model.h")
Q_MOC_INCLUDE("screens/requests/requests_page_model.h")

namespace velaro::app {

class AccountInfoModel;
class AccountSwitcherModel;
class AddAccountModel;
class BlacklistListModel;
class BroadcastPaneModel;
class CallsPaneListModel;
class ChatListModel;
class ChatPaneModel;
class ContactCopyCodeModel;
class ContactCopyProgressModel;
class DisconnectedPageModel;
class FriendFeedListModel;
class FriendFeedModel;
class GroupDraftPaneModel;
class GroupPaneModel;
class GroupProposalsModel;
class ImportModel;
class MnemonicPageModel;
class MomentsPaneModel;
class MyQrModel;
class NoteEditorModel;
class ProposalToastModel;
class QuickCreateModel;
class ReceivedListModel;
class RecordMnemonicModel;
class RequestsPageModel;
class WelcomeModel;

// The view models the pages of both presentations make: the application
// root implements it and hands it to them. A model is owned by the page
// given, by QML where none is; a factory returns none where the current
// account holds nothing of that key (the root's factory of the same name
// tells each case).
class ScreenPages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("handed out by the application root")

 public:
  // The onboarding steps.
  Q_INVOKABLE virtual WelcomeModel* newWelcome() = 0;
  Q_INVOKABLE virtual QuickCreateModel* newQuickCreate() = 0;
  Q_INVOKABLE virtual RecordMnemonicModel* newRecordMnemonic(const QString& note) = 0;
  Q_INVOKABLE virtual ImportModel* newImport() = 0;
  // The home's account switcher and add-account form, its chat list and the
  // banner of a new admin proposal.
  Q_INVOKABLE virtual AccountSwitcherModel* newAccountSwitcher() = 0;
  Q_INVOKABLE virtual AddAccountModel* newAddAccount() = 0;
  Q_INVOKABLE virtual ChatListModel* newChatList(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual ProposalToastModel* newProposalToast(QObject* home, QObject* page) = 0;
  // The conversations.
  Q_INVOKABLE virtual ChatPaneModel* newChatPane(const QString& sid, const QString& noticeId,
                                                 QObject* page) = 0;
  Q_INVOKABLE virtual GroupDraftPaneModel* newDraftPane(QObject* home, const QString& draftId,
                                                        QObject* page) = 0;
  Q_INVOKABLE virtual GroupPaneModel* newGroupPane(const QString& gid, QObject* page) = 0;
  Q_INVOKABLE virtual BroadcastPaneModel* newBroadcastPane(QObject* home, const QString& broadcastId,
                                                           QObject* page) = 0;
  Q_INVOKABLE virtual GroupProposalsModel* newGroupProposals(const QString& gid, QObject* pane,
                                                             QObject* page) = 0;
  // The account pages and the own invite's QR code.
  Q_INVOKABLE virtual AccountInfoModel* newAccountInfo(QObject* home, const QString& uid, QObject* page) = 0;
  Q_INVOKABLE virtual BlacklistListModel* newBlacklist(QObject* home, const QString& uid, QObject* page) = 0;
  Q_INVOKABLE virtual MnemonicPageModel* newMnemonicPage(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual ContactCopyCodeModel* newContactCopyCode(const QString& uid, QObject* page) = 0;
  Q_INVOKABLE virtual ContactCopyProgressModel* newContactCopyProgress(const QString& uid, QObject* page) = 0;
  Q_INVOKABLE virtual MyQrModel* newMyQr(bool embedded, QObject* page) = 0;
  // The friend requests and the disconnected friends.
  Q_INVOKABLE virtual RequestsPageModel* newRequestsPage(QObject* page, bool phone = false) = 0;
  Q_INVOKABLE virtual DisconnectedPageModel* newDisconnectedPage(QObject* page) = 0;
  // The moments and a friend's feed.
  Q_INVOKABLE virtual MomentsPaneModel* newMoments(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual QObject* newMomentPage(QObject* home, const QStringList& key, QObject* page) = 0;
  Q_INVOKABLE virtual FriendFeedModel* newFriendFeed(QObject* home, const QString& sid, QObject* page) = 0;
  Q_INVOKABLE virtual FriendFeedListModel* newFriendFeedList(QObject* home, const QStringList& key,
                                                             QObject* page) = 0;
  Q_INVOKABLE virtual NoteEditorModel* newFeedNote(QObject* home, const QStringList& key, QObject* page) = 0;
  // The settings, the favorites, the calls and what others sent.
  Q_INVOKABLE virtual QObject* newSettingsPage(const QString& name, QObject* page) = 0;
  Q_INVOKABLE virtual bool favoriteIsNote(const QString& id) const = 0;
  Q_INVOKABLE virtual QObject* newFavoritePage(QObject* home, const QString& id, QObject* page) = 0;
  Q_INVOKABLE virtual CallsPaneListModel* newCalls(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual ReceivedListModel* newReceivedList(QObject* home, bool notes, QObject* page) = 0;
};

}  // namespace velaro::app
