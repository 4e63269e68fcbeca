/*
 * Turns one set of inputs into the finished list of settings rows, keeping nothing between calls.
 * settingsRows decides which rows appear and in what order, while RowList fills the fields that
 * ordinary rows share and works out which one is selected. The account row and the dividers are
 * built whole and appended as they are.
 */
#include "screens/settings/settings_rows.h"

#include "chat/avatar_map.h"
#include "l10n/localisation.h"
#include "models/account_name.h"
#include "screens/bubble/media_text.h"
#include "screens/settings/setting_names.h"

namespace velaro::app {
namespace {

// Each divider is given a key of its own, so that no two rows in the list share one.
SettingsRow divider(const char* key) { return {.key = QString::fromLatin1(key), .kind = QStringLiteral("divider")}; }

class RowList {
 public:
  explicit RowList(const PaneKey& paneKey) : paneKey_(paneKey) {}

  // A row whose page opens in the pane under ("settings", key).
  void page(const char* key, const char* icon, const char* title, QString value = {}) {
    const QString name = QString::fromLatin1(key);
    // Selection is a comparison of whole pane keys: with the pane at ("settings", "theme") the
    // "theme" row is selected and the other pages are not.
    add(name, icon, title, std::move(value), paneKey_ == PaneKey{{QStringLiteral("settings"), name}});
  }
  // A row that acts at once or opens a dialog: never selected.
  void action(const char* key, const char* icon, const char* title, QString value = {}, bool destructive = false) {
    add(QString::fromLatin1(key), icon, title, std::move(value), false, destructive);
  }
  void append(SettingsRow row) { rows_.append(std::move(row)); }
  // Moves the rows out, so it has to be the last call on the list.
  QList<SettingsRow> take() { return std::move(rows_); }

 private:
  void add(QString key, const char* icon, const char* title, QString value, bool selected, bool destructive = false) {
    // Titles arrive as UTF-8 source text and are translated here, while values are taken as given
    // and must already be in display form.
    rows_.append({.key = std::move(key),
                  .kind = QStringLiteral("item"),
                  .icon = QString::fromLatin1(icon),
                  .title = t(QString::fromUtf8(title)),
                  .value = std::move(value),
                  .selected = selected,
                  .destructive = destructive});
  }

  // A reference, not a copy: the key must outlive the RowList. In settingsRows it belongs to the
  // inputs, which last for the whole call.
  const PaneKey& paneKey_;
  QList<SettingsRow> rows_;
};

}  // namespace

QList<SettingsRow> settingsRows(const SettingsRowInputs& in) {
  RowList rows(in.paneKey);
  // The account and the identity are tested separately, so either group of rows can appear without
  // the other.
  if (in.account) {
    rows.append({.key = QStringLiteral("account"),
                 .kind = QStringLiteral("account"),
                 .title = models::accountName(*in.account),
                 .subtitle = in.account->note,
                 .selected = in.paneKey == PaneKey{{QStringLiteral("settings"), QStringLiteral("account")}},
                 .avatar = avatarMap(chat::accountAvatar(*in.account))});
    rows.append(divider("account-divider"));
  }
  rows.page("lang", "language", "语言", in.languageName);
  // An action rather than a page, because the text size opens in a dialog and so has no pane key
  // to match.
  rows.action("text-size", "text-size", "字体大小", textSizeName(in.textSize));
  rows.page("theme", "appearance", "外观", themeModeName(in.themeMode));
  // The identity is tested at three places instead of once because its rows stand between rows
  // that are always shown.
  if (in.identity) rows.page("notify", "notifications", "通知||设置");
  rows.page("privacy-settings", "privacy", "隐私");
  if (in.identity) {
    // An empty note shows the translated placeholder instead of a blank value.
    rows.action("note", "note", "身份备注", in.identity->note.isEmpty() ? t(QStringLiteral("未设置")) : in.identity->note);
    rows.page("mnemonic", "recovery-phrase", "身份助记词");
    rows.page("move", "move", "迁移账号和联系人");
    rows.append(divider("move-divider"));
  }
  // An unmeasured cache leaves the value empty, whereas a measured size of 0 bytes is still
  // formatted and shown.
  rows.action("clear-cache", "clear-cache", "清理缓存", in.cacheBytes ? formatSize(*in.cacheBytes) : QString());
  rows.action("tutorial", "tutorial", "教程");
  rows.action("support-email", "mail", "客服邮箱", in.supportEmail);
  rows.action("user-agreement", "agreement", "用户协议");
  rows.action("privacy-policy", "privacy-policy", "隐私协议");
  if (in.identity) {
    rows.append(divider("leave-divider"));
    rows.action("leave", "leave", "退出身份", {}, true);
  }
  return rows.take();
}

}  // namespace velaro::app
