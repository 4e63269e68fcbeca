/*
 * Turns a group draft's invitees into list rows for the view. setRows() builds a fresh list from
 * the draft and the account's friends and hands it to applyRows() along with the current rows.
 * Names, avatars and answers are settled at that point, while data() derives the answer's text and
 * tone on each read.
 */
#include "screens/drafts/draft_invitee_list_model.h"

#include "chat/avatar_map.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

QString toneOf(DraftAnswer answer) {
  switch (answer) {
    case DraftAnswer::agreed: return QStringLiteral("primary");
    case DraftAnswer::declined:
    case DraftAnswer::outdated: return QStringLiteral("error");
    case DraftAnswer::waiting: break;
  }
  // waiting ends up here. With no default case, the compiler can warn when an answer is added
  // without a tone.
  return QStringLiteral("outline");
}

QString nameOf(const models::SubAccount& account, const QString& sid) {
  const QString unknown = t(QStringLiteral("未知用户"));
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return contact->displayName(unknown);
  }
  return unknown;
}

}  // namespace

void DraftInviteeListModel::setRows(const models::SubAccount& account, const models::GroupDraft& draft) {
  QList<DraftInviteeRow> next;
  for (const QString& sid : draft.invitees) {
    const QString name = nameOf(account, sid);
    next.append({.key = sid,
                 .name = name,
                 .avatar = personAvatar(account, sid, name),
                 .answer = draftAnswer(draft, sid)});
  }
  applyRows(rows_, std::move(next));
}

int DraftInviteeListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is itself a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DraftInviteeListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const DraftInviteeRow& row = rows_[index.row()];
  switch (role) {
    case SidRole: return row.key;
    case NameRole: return row.name;
    case AvatarRole: return avatarMap(row.avatar);
    case AnswerRole: return draftAnswerText(row.answer);
    case ToneRole: return toneOf(row.answer);
    default: return {};
  }
}

QHash<int, QByteArray> DraftInviteeListModel::roleNames() const {
  return {{SidRole, "sid"}, {NameRole, "name"}, {AvatarRole, "avatar"}, {AnswerRole, "answer"}, {ToneRole, "tone"}};
}

}  // namespace velaro::app

#include "moc_draft_invitee_list_model.cpp"
