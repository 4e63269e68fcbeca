#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>

// The meta-object code sees the factories' models whole.
Q_MOC_INCLUDE("mobile/add_friend/add_friend_screen_model.h")
Q_MOC_INCLUDE("mobile/calls/new_call_page_model.h")
Q_MOC_INCLUDE("mobile/favorites/favorites_screen_model.h")
Q_MOC_INCLUDE("mobile/mobile_home_model.h")
Q_MOC_INCLUDE("mobile/moments/moment_tiles_model.h")
Q_MOC_INCLUDE("mobile/settings/note_edit_model.h")
Q_MOC_INCLUDE("screens/account/move_in_model.h")
Q_MOC_INCLUDE("screens/account/move_out_flow.h")
Q_MOC_INCLUDE("screens/broadcast/multi_send_detail_list_model.h")
Q_MOC_INCLUDE("screens/contacts/contact_list_model.h")
Q_MOC_INCLUDE("screens/contacts/friend_info_model.h")
Q_MOC_INCLUDE("screens/group_info/group_info_model.h")
Q_MOC_INCLUDE("screens/group_info/group_invite_model.h")
Q_MOC_INCLUDE("screens/group_info/member_info_model.h")
Q_MOC_INCLUDE("screens/moments/moment_composer_model.h")
Q_MOC_INCLUDE("screens/settings/settings_list_model.h")

namespace velaro::app {

class AddFriendScreenModel;
class ContactListModel;
class FavoritesScreenModel;
class FriendInfoModel;
class GroupInfoModel;
class GroupInviteModel;
class MemberInfoModel;
class MobileHomeModel;
class MomentComposerModel;
class MomentTilesModel;
class MoveInModel;
class MoveOutFlow;
class MultiSendDetailListModel;
class NewCallPageModel;
class NoteEditModel;
class SettingsListModel;

// The view models only the phone's pages make, whose ends go back a page or
// to the home: the application root implements it and hands it to them.
// Ownership and the cases without a model are as on ScreenPages.
class MobilePages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("handed out by the application root")

 public:
  Q_INVOKABLE virtual MobileHomeModel* newMobileHome(QObject* page) = 0;
  // The tabs and the pages they push.
  Q_INVOKABLE virtual ContactListModel* newMobileContacts(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual ContactListModel* newMobileContactSearch(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual FriendInfoModel* newMobileFriendInfo(QObject* home, const QString& sid,
                                                           QObject* page) = 0;
  Q_INVOKABLE virtual AddFriendScreenModel* newAddFriendScreen(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual NewCallPageModel* newCallPage(bool video, QObject* page) = 0;
  Q_INVOKABLE virtual FavoritesScreenModel* newMobileFavorites(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual QObject* newMobileBackupPage(QObject* home, const QStringList& key, QObject* page) = 0;
  // A broadcast record's delivery details.
  Q_INVOKABLE virtual MultiSendDetailListModel* newMobileMultiSendDetail(const QString& recordId, QObject* page) = 0;
  // A group's pages.
  Q_INVOKABLE virtual GroupInfoModel* newMobileGroupInfo(const QString& gid, QObject* page) = 0;
  Q_INVOKABLE virtual MemberInfoModel* newMobileMemberInfo(const QString& gid, const QString& sid,
                                                           QObject* page) = 0;
  Q_INVOKABLE virtual GroupInviteModel* newGroupInvite(const QString& gid, QObject* page) = 0;
  // The moments.
  Q_INVOKABLE virtual MomentTilesModel* newMomentTiles(QObject* home, const QStringList& key,
                                                       QObject* page) = 0;
  Q_INVOKABLE virtual MomentComposerModel* newMobileMomentComposer(QObject* home, QObject* page) = 0;
  // The settings, the identity note and the two sides of a device move.
  Q_INVOKABLE virtual SettingsListModel* newMobileSettings(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual NoteEditModel* newIdentityNoteEdit(QObject* page) = 0;
  Q_INVOKABLE virtual MoveOutFlow* newMobileMoveOut(QObject* page) = 0;
  Q_INVOKABLE virtual MoveInModel* newMobileMoveIn(QObject* page) = 0;
};

}  // namespace velaro::app
