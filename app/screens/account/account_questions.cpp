/*
 * Builds the two confirmation dialogs as plain data; showing them and acting on the answer is left
 * to the caller.
 */
#include "screens/account/account_questions.h"

#include "l10n/localisation.h"

namespace velaro::app {

ConfirmRequest closeAccountQuestion(const models::SubAccount& account, bool isCurrent) {
  // Picked here as an untranslated key; it goes through t() once, where the request is filled.
  const QString content =
      isCurrent ? QStringLiteral("关闭后不会自动切换到其他账号。好友和聊天记录保留，重新添加同样的用户名和密码即可打开。")
                : QStringLiteral("关闭后它不再出现在列表里。好友和聊天记录保留，重新添加同样的用户名和密码即可打开。");
  return {.title = t(QStringLiteral("关闭账号\"{p0}\"？"), {{QStringLiteral("p0"), account.username()}}),
          .content = t(content),
          .confirmLabel = t(QStringLiteral("关闭")),
          .destructive = false,
          .icon = {}};
}

ConfirmRequest deleteAccountQuestion(const models::SubAccount& account) {
  // The name is put in before the fixed warning is appended, so the two paragraphs stay separate
  // translation keys.
  const QString what =
      t(QStringLiteral("将清除“{p0}”在本机的联系人、聊天记录和好友请求，并关闭账号，无法恢复。"),
        {{QStringLiteral("p0"), account.username()}});
  return {.title = t(QStringLiteral("删除账号？")),
          .content = what + QStringLiteral("\n\n") + t(QStringLiteral("此操作不可撤销")),
          .confirmLabel = t(QStringLiteral("删除")),
          .destructive = true,
          .icon = QStringLiteral("warning")};
}

}  // namespace velaro::app
