#pragma once

#include <QString>
#include <QVariantMap>

#include "chat/avatars.h"
#include "screens/drafts/draft_rules.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

struct DraftInviteeRow {
  QString key;  // the invitee's SID
  QString name;
  chat::AvatarFace avatar;
  DraftAnswer answer = DraftAnswer::waiting;
  bool operator==(const DraftInviteeRow&) const = default;
};

// The invitees of a group draft in the draft's order, with their answers;
// keyed by SID, so an answer arriving changes only its row.
class DraftInviteeListModel : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role {
    SidRole = Qt::UserRole + 1,
    NameRole,    // the friend's display name, else "未知用户"
    AvatarRole,  // the ChatAvatar sources
    AnswerRole,  // the answer's text
    ToneRole,    // its colour: "primary", "error" or "outline"
  };

  using KeyedListModel::KeyedListModel;

  void setRows(const models::SubAccount& account, const models::GroupDraft& draft);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QList<DraftInviteeRow> rows_;
};

}  // namespace velaro::app
