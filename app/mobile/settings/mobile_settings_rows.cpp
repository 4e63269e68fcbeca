/*
 * Builds the list of settings rows from the inputs in display order, each row carrying the number
 * of its card. The numbers are fixed, so without an identity cards 6 and 7 are simply absent and
 * the others keep theirs.
 */
#include "mobile/settings/mobile_settings_rows.h"

#include "l10n/localisation.h"
#include "screens/bubble/media_text.h"
#include "screens/settings/setting_names.h"

namespace velaro::app {
namespace {

const QString kChevron = QStringLiteral("chevron");
const QString kSwitch = QStringLiteral("switch");

// The title is looked up through t here, while the value is shown as passed, so a caller
// translates it first. Without a trailing argument the row gets the chevron.
SettingsRow row(int group, QString key, const char* title, QString value = {}, QString trailing = kChevron) {
  return {.key = std::move(key),
          .kind = QStringLiteral("item"),
          .title = t(QString::fromUtf8(title)),
          .value = std::move(value),
          .group = group,
          .trailing = std::move(trailing)};
}

// Starts from a plain row with an empty value; the subtitle must arrive translated.
SettingsRow switchRow(int group, QString key, const char* title, QString subtitle, bool on) {
  SettingsRow shown = row(group, std::move(key), title, {}, kSwitch);
  shown.subtitle = std::move(subtitle);
  shown.on = on;
  return shown;
}

}  // namespace

QList<SettingsRow> mobileSettingsRows(const SettingsRowInputs& in) {
  const models::MasterAccount* identity = in.identity;
  QList<SettingsRow> rows{
      row(1, QStringLiteral("lang"), "语言", in.languageName),
      row(1, QStringLiteral("text-size"), "字体大小", textSizeName(in.textSize)),
      row(1, QStringLiteral("home-style"), "界面样式", homeStyleName(in.homeStyle)),
      row(1, QStringLiteral("theme"), "外观", themeModeName(in.themeMode)),
  };
  if (identity) rows.append(row(1, QStringLiteral("identity-notifications"), "通知||设置"));
  rows.append(switchRow(2, kPreventScreenshotKey, "防止截屏", preventScreenshotNote(in.screenRefused),
                        in.screenProtection));
  if (identity) {
    rows.append(switchRow(2, kAutoAcceptKey, "自动通过好友申请", t(QStringLiteral("打开后，收到的好友申请直接同意")),
                          identity->autoAcceptFriends));
  }
  // An absent size leaves the value empty, while a size of 0 is still formatted and shown.
  rows.append(row(3, QStringLiteral("clear-cache"), "清理缓存", in.cacheBytes ? formatSize(*in.cacheBytes) : QString()));
  rows.append(row(4, QStringLiteral("tutorial"), "教程"));
  SettingsRow email = row(4, QStringLiteral("support-email"), "客服邮箱", in.supportEmail);
  email.subtitle = t(QStringLiteral("举报、投诉、建议请发邮件"));
  rows.append(email);
  rows.append(row(5, QStringLiteral("user-agreement"), "用户协议"));
  rows.append(row(5, QStringLiteral("privacy-policy"), "隐私协议"));
  if (identity) {
    rows.append(row(6, QStringLiteral("identity-note"), "身份备注",
                    identity->note.isEmpty() ? t(QStringLiteral("未设置")) : identity->note));
    rows.append(row(6, QStringLiteral("mnemonic"), "身份助记词"));
    rows.append(row(6, QStringLiteral("move"), "迁移账号和联系人"));
    // The empty trailing argument replaces the default chevron.
    SettingsRow leave = row(7, QStringLiteral("leave"), "退出身份", {}, {});
    leave.destructive = true;
    rows.append(leave);
  }
  return rows;
}

}  // namespace velaro::app
