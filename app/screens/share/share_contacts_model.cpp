/*
 * Builds the share page's rows from the own account and the candidate friends, and turns taps on
 * them into the dialog's result. The friends are sorted once, at construction; rows() then walks
 * them in that order and opens a section wherever the initial changes, so the grouping depends on
 * the sort. Picks live apart from the rows, as a flag for the own row and a set of SIDs, so a new
 * search leaves them as they are. A changed search or pick emits changed(), on which the bound
 * properties are read again.
 */
#include "screens/share/share_contacts_model.h"

#include <QTextBoundaryFinder>
#include <QVariantMap>
#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

QString nameOf(const models::Friend& contact) { return contact.displayName(t(QStringLiteral("未知用户"))); }

// The first user-perceived character.
QString firstCharacter(const QString& text) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = graphemes.toNextBoundary();
  // toNextBoundary() gives -1 for an empty text, which therefore yields an empty string.
  return end > 0 ? text.left(end) : QString();
}

// "#" sorts after every letter.
int initialRank(const QString& initial) { return initial == u"#" ? 26 : initial.at(0).unicode() - u'A'; }

}  // namespace

QString shareInitial(const QString& name) {
  const QString first = firstCharacter(name).toUpper();
  // The size is checked because upper-casing or a combining mark can give more than one code unit:
  // "ß" becomes "SS", and an "e" with a separate accent stays two units, so both are listed under
  // "#".
  if (first.size() == 1 && first.at(0) >= u'A' && first.at(0) <= u'Z') return first;
  return QStringLiteral("#");
}

QList<FriendPtr> inShareOrder(QList<FriendPtr> friends) {
  // The rank is compared before the name, or "7up" would come ahead of "Anna". For "bob", "7up"
  // and "Anna" the ranks are 1, 26 and 0, which gives Anna, bob, 7up. Friends whose lower-cased
  // names are equal keep their incoming order.
  std::stable_sort(friends.begin(), friends.end(), [](const FriendPtr& a, const FriendPtr& b) {
    const QString nameA = nameOf(*a);
    const QString nameB = nameOf(*b);
    const int rankA = initialRank(shareInitial(nameA));
    const int rankB = initialRank(shareInitial(nameB));
    if (rankA != rankB) return rankA < rankB;
    return nameA.toLower() < nameB.toLower();
  });
  return friends;
}

// The account and the candidates must not be null: sorting and rows() dereference them.
ShareContactsModel::ShareContactsModel(AccountPtr account, QList<FriendPtr> candidates, QObject* parent)
    : DialogModel(parent), account_(std::move(account)), friends_(inShareOrder(std::move(candidates))) {}

QString ShareContactsModel::title() { return t(QStringLiteral("分享联系人")); }

QString ShareContactsModel::counter() const {
  return t(QStringLiteral("已选 {p0}"), {{QStringLiteral("p0"), QString::number(count())}});
}

void ShareContactsModel::setSearch(const QString& search) {
  if (search == search_) return;
  // Stored as typed, so the field keeps its blanks; matches() trims them for the comparison.
  search_ = search;
  emit changed();
}

bool ShareContactsModel::matches(const QString& name) const {
  const QString wanted = search_.trimmed().toLower();
  return wanted.isEmpty() || name.toLower().contains(wanted);
}

QVariantList ShareContactsModel::rows() const {
  QVariantList rows;
  const auto header = [&rows](const QString& title) {
    rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("header")}, {QStringLiteral("title"), title}});
  };
  const QString own = account_->username();
  if (matches(own)) {
    header(t(QStringLiteral("你")));
    rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("me")},
                            {QStringLiteral("id"), QString()},
                            {QStringLiteral("title"), own},
                            {QStringLiteral("face"), avatarMap(chat::accountAvatar(*account_))},
                            {QStringLiteral("checked"), me_},
                            {QStringLiteral("note"), QString()}});
  }
  // Starts empty, which no initial is, so the first friend shown gets a header. Friends the search
  // rejects are skipped before the comparison, so no header stands over an empty section.
  QString lastInitial;
  for (const FriendPtr& contact : friends_) {
    const QString name = nameOf(*contact);
    if (!matches(name)) continue;
    const QString initial = shareInitial(name);
    if (initial != lastInitial) header(initial);
    lastInitial = initial;
    const bool old = contact->username.isEmpty();
    rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("friend")},
                            {QStringLiteral("id"), contact->sid},
                            {QStringLiteral("title"), name},
                            {QStringLiteral("face"), avatarMap(chat::friendAvatar(*contact))},
                            {QStringLiteral("checked"), selected_.contains(contact->sid)},
                            {QStringLiteral("note"), old ? t(QStringLiteral("对方版本过旧，不能分享")) : QString()}});
  }
  return rows;
}

void ShareContactsModel::toggle(const QString& id) {
  if (id.isEmpty()) {
    me_ = !me_;
  } else {
    const auto found = std::find_if(friends_.begin(), friends_.end(),
                                    [&](const FriendPtr& contact) { return contact->sid == id; });
    // The row's note merely explains; the refusal to pick a friend without a username is enforced
    // here, as is that of an unknown id.
    if (found == friends_.end() || (*found)->username.isEmpty()) return;
    // remove() tells whether the id was in the set, so one lookup either unpicks it or leads to
    // the insert.
    if (!selected_.remove(id)) selected_.insert(id);
  }
  emit changed();
}

void ShareContactsModel::send() {
  if (!canSend()) return;
  QStringList picked;
  // Walks the sorted friends rather than the set, because a QSet has no dependable order.
  for (const FriendPtr& contact : friends_) {
    if (selected_.contains(contact->sid)) picked.append(contact->sid);
  }
  finish(QVariantMap{{QStringLiteral("me"), me_}, {QStringLiteral("friends"), picked}});
}

}  // namespace velaro::app

#include "moc_share_contacts_model.cpp"
