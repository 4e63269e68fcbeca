/*
 * Checks and holds the input of the new sub-account form. Setters store the text, some after
 * trimming it to what the field allows, and emit changed(). Messages start with validate(); from
 * then on the setters of the checked fields refresh those that show, so a message can change or go
 * while the user types but does not newly appear. Nickname and note have no message.
 */
#include "screens/onboarding/account_fields.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

constexpr int kMaxNicknameLength = 20;

// Counts characters as a reader sees them, not UTF-16 units: "e" followed by a combining accent is
// 1, though its size() is 2. The finder returns -1 past the end, so empty text gives 0.
int graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

}  // namespace

// The first failing rule gives the message. Emptiness is tested first because the pattern accepts
// an empty string, and length last, when the name is known to be plain ASCII and size() equals its
// characters: "ab" passes the pattern and fails on length.
QString validateUsername(const QString& username) {
  const QString name = username.trimmed();
  static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]*$"));
  if (name.isEmpty()) return t(QStringLiteral("请输入用户名"));
  if (!allowed.match(name).hasMatch()) return t(QStringLiteral("用户名只能包含英文字母、数字、- 和 _"));
  if (name.size() < 3) return t(QStringLiteral("用户名至少 3 位"));
  if (name.size() > 100) return t(QStringLiteral("用户名最多 100 位"));
  return {};
}

QString validateSubAccountPassword(const QString& password) {
  // An empty password passes because it is optional; otherwise 11 characters fail and 12 pass.
  if (password.isEmpty() || graphemeCount(password) >= kMinPasswordLength) return {};
  return t(QStringLiteral("密码至少 {p0} 个字符"), {{QStringLiteral("p0"), QString::number(kMinPasswordLength)}});
}

AccountFields::AccountFields(QObject* parent) : QObject(parent) {}

void AccountFields::setUsername(const QString& text) {
  QString filtered;
  // Drops whitespace inside the text too, not just at its ends: " a b " becomes "ab".
  for (const QChar c : text) {
    if (!c.isSpace()) filtered += c;
  }
  username_ = filtered;
  refreshShownMessages();
  emit changed();
}

void AccountFields::setNickname(const QString& text) {
  // left() counts UTF-16 units. With 19 letters and an emoji of two units, the cut at 20 keeps the
  // emoji's first half, which the next step removes, leaving 19.
  nickname_ = text.left(kMaxNicknameLength);
  // A cut never leaves half of a surrogate pair.
  if (nickname_.size() == kMaxNicknameLength && nickname_.back().isHighSurrogate()) nickname_.chop(1);
  emit changed();
}

void AccountFields::setPassword(const QString& text) {
  password_ = text;
  refreshShownMessages();
  emit changed();
}

void AccountFields::setPasswordAgain(const QString& text) {
  passwordAgain_ = text;
  refreshShownMessages();
  emit changed();
}

void AccountFields::setNote(const QString& text) {
  note_ = text;
  emit changed();
}

void AccountFields::setPasswordsHidden(bool hidden) {
  passwordsHidden_ = hidden;
  emit changed();
}

QString AccountFields::passwordAgainMessage() const {
  // Two empty fields agree, so leaving out the password raises no message here.
  return passwordAgain_ == password_ ? QString() : t(QStringLiteral("两次输入的密码不一致"));
}

// Setters of both password fields need this, as the repeat message depends on both. A message may
// also be replaced by another: clearing a name that was too short turns it into the request to
// enter one.
void AccountFields::refreshShownMessages() {
  if (!usernameError_.isEmpty()) usernameError_ = validateUsername(username_);
  if (!passwordError_.isEmpty()) passwordError_ = validateSubAccountPassword(password_);
  if (!passwordAgainError_.isEmpty()) passwordAgainError_ = passwordAgainMessage();
}

bool AccountFields::validate() {
  // All three are worked out before the result is, so the user sees every fault at once instead of
  // one per attempt.
  usernameError_ = validateUsername(username_);
  passwordError_ = validateSubAccountPassword(password_);
  passwordAgainError_ = passwordAgainMessage();
  emit changed();
  return usernameError_.isEmpty() && passwordError_.isEmpty() && passwordAgainError_.isEmpty();
}

}  // namespace velaro::app

#include "moc_account_fields.cpp"
