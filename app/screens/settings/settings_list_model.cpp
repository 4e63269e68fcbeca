/*
 * Keeps the settings list and carries out what its rows do. Changes of the state, the preferences
 * or the open page end in rebuild(), which gathers the inputs and has the supplied row builder
 * make the rows. Clicks arrive by key at activate(), which leads to a switch, a dialog, a link,
 * the clipboard or a page. The member coroutines can outlive the model, so they hold a QPointer to
 * it and test that after waiting, before they touch a member.
 */
#include "screens/settings/settings_list_model.h"

#include <QPointer>
#include <algorithm>

#include "l10n/localisation.h"
#include "preferences/app_version.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "screens/bubble/media_text.h"
#include "screens/settings/setting_names.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The first part of the path under which the settings pages are opened.
const QString kSettings = QStringLiteral("settings");

// Asks a question that is not destructive; true only on an explicit yes.
QCoro::Task<bool> confirmedBy(UiHost& ui, const char* title, const char* content, const char* confirmLabel) {
  ConfirmRequest request{
      .title = t(QString::fromUtf8(title)),
      .content = t(QString::fromUtf8(content)),
      .confirmLabel = t(QString::fromUtf8(confirmLabel)),
  };
  QCoro::Task<std::optional<bool>> asking = showConfirmDialog(ui, std::move(request));
  const std::optional<bool> answer = co_await std::move(asking);
  // A dialog closed without an answer gives an empty optional, which does not equal true and so
  // counts as a no.
  co_return answer == true;
}

}  // namespace

SettingsListModel::SettingsListModel(SettingsServices services, AccountPtr account, QObject* parent)
    : KeyedListModel(parent),
      services_(services),
      account_(std::move(account)),
      subscription_(services.state, [this] { rebuild(); }) {
  const SettingsPreferences& preferences = services_.preferences;
  connect(&preferences.language.langChanged(), &ChangeCounter::changed, this, [this] {
    emit languageChanged();
    rebuild();
  });
  connect(&preferences.display.textSizeChanged(), &ChangeCounter::changed, this, [this] { rebuild(); });
  connect(&preferences.display.themeModeChanged(), &ChangeCounter::changed, this, [this] { rebuild(); });
  connect(&preferences.display.homeStyleChanged(), &ChangeCounter::changed, this, [this] { rebuild(); });
  connect(&preferences.screen.changed(), &ChangeCounter::changed, this, [this] { rebuild(); });
  // The open page is one of the row inputs, so moving between pages has to rebuild the list too.
  connect(&services_.home, &HomeModel::changed, this, [this] { rebuild(); });
  // Rows are shown at once, without a cache size; measureCache() rebuilds them when the size is
  // known.
  rebuild();
  startDetached(measureCache(), QStringLiteral("measuring the file cache"));
}

int SettingsListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SettingsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const SettingsRow& row = rows_[index.row()];
  switch (role) {
    case KeyRole: return row.key;
    case KindRole: return row.kind;
    case IconRole: return row.icon;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case ValueRole: return row.value;
    case SelectedRole: return row.selected;
    case DestructiveRole: return row.destructive;
    case AvatarRole: return row.avatar;
    case GroupRole: return row.group;
    case TrailingRole: return row.trailing;
    case OnRole: return row.on;
    default: return {};
  }
}

QHash<int, QByteArray> SettingsListModel::roleNames() const {
  return {{KeyRole, "key"},           {KindRole, "kind"},   {IconRole, "icon"},
          {TitleRole, "title"},       {SubtitleRole, "subtitle"}, {ValueRole, "value"},
          {SelectedRole, "selected"}, {DestructiveRole, "destructive"}, {AvatarRole, "avatar"},
          {GroupRole, "group"},       {TrailingRole, "trailing"}, {OnRole, "on"}};
}

QString SettingsListModel::title() const { return t(QStringLiteral("设置")); }

QString SettingsListModel::versionLine() const {
  return t(QStringLiteral("版本")) + QLatin1Char(' ') + QString::fromLatin1(appVersionLabel);
}

// Makes the whole list anew from current values, so callers need not know which row their change
// affects.
void SettingsListModel::rebuild() {
  const SettingsPreferences& preferences = services_.preferences;
  // The account and identity are borrowed pointers for the call below, and either can be null. A
  // refusal counts only while protection is switched on.
  const SettingsRowInputs inputs{.account = account_.get(),
                                 .identity = services_.state.master().get(),
                                 .languageName = nativeName(preferences.shownLang()),
                                 .textSize = preferences.display.textSize(),
                                 .themeMode = preferences.display.themeMode(),
                                 .homeStyle = preferences.display.homeStyle(),
                                 .screenProtection = preferences.screen.always(),
                                 .screenRefused = preferences.screen.always() && preferences.screen.refused(),
                                 .cacheBytes = cacheBytes_,
                                 .supportEmail = services_.links.supportEmail,
                                 .paneKey = services_.home.paneKey()};
  applyRows(rows_, services_.rows(inputs));
}

// Does not touch the rows: the home model's change signal brings the rebuild.
void SettingsListModel::openPage(const QString& name) { services_.home.open({kSettings, name}); }

void SettingsListModel::setSwitch(const QString& key, bool on) {
  // Only a shown row with a switch can be set, so a key that is known but not in the list is
  // ignored.
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const SettingsRow& shown) {
    return shown.key == key && shown.trailing == QLatin1String("switch");
  });
  // Setting a switch to the value it already has ends here, so nothing is written twice.
  if (row == rows_.end() || row->on == on) return;
  if (key == kPreventScreenshotKey) {
    startDetached(services_.preferences.screen.setAlways(on), QStringLiteral("screen protection"));
  } else if (key == kAutoAcceptKey && services_.state.master()) {
    // The row's own state is left alone; it follows when the list is next rebuilt from the stored
    // setting.
    services_.state.setAutoAcceptFriends(*services_.state.master(), on);
  }
}

void SettingsListModel::activate(const QString& key) {
  // Dividers have keys as well but take no clicks.
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const SettingsRow& shown) {
    return shown.key == key && shown.kind != QLatin1String("divider");
  });
  if (row == rows_.end()) return;
  // Tested before the keys, so a click anywhere on a switch row flips it: a row that is on asks
  // for off.
  if (row->trailing == QLatin1String("switch")) {
    setSwitch(key, !row->on);
  } else if (key == QLatin1String("text-size")) {
    services_.showTextSizeDialog();
  } else if (key == QLatin1String("note")) {
    startDetached(editNote(), QStringLiteral("editing the identity note"));
  } else if (key == QLatin1String("clear-cache")) {
    startDetached(clearCache(), QStringLiteral("clearing the file cache"));
  } else if (key == QLatin1String("leave")) {
    startDetached(leaveIdentity(), QStringLiteral("leaving the identity"));
  } else if (key == QLatin1String("tutorial")) {
    // The address is copied into the coroutine, so opening a link does not depend on this model
    // staying alive.
    startDetached(openInAppUrl(services_.browser, services_.clock, services_.links.tutorial),
                  QStringLiteral("opening the tutorial"));
  } else if (key == QLatin1String("user-agreement")) {
    startDetached(openInAppUrl(services_.browser, services_.clock, services_.links.userAgreement),
                  QStringLiteral("opening the user agreement"));
  } else if (key == QLatin1String("privacy-policy")) {
    startDetached(openInAppUrl(services_.browser, services_.clock, services_.links.privacyPolicy),
                  QStringLiteral("opening the privacy policy"));
  } else if (key == QLatin1String("support-email")) {
    services_.clipboard.setText(services_.links.supportEmail);
    showSnack(services_.ui, QStringLiteral("已复制邮箱"));
  } else {
    // For the remaining rows the key doubles as the name of the page, so a new page row needs no
    // branch here, while a row with an action of its own does.
    openPage(key);
  }
}

void SettingsListModel::openQr() {
  // Without an account there is no code to show.
  if (account_) openPage(QStringLiteral("qr"));
}

QCoro::Task<void> SettingsListModel::editNote() {
  // Holding the pointer keeps this identity through the prompt, so the note goes to the one the
  // question was about, even if the current identity changes meanwhile.
  const MasterPtr identity = services_.state.master();
  if (!identity) co_return;
  QPointer<SettingsListModel> alive(this);
  QCoro::Task<std::optional<QString>> asking =
      promptText(services_.ui, t(QStringLiteral("身份备注")), t(QStringLiteral("只在本机显示")), identity->note);
  const std::optional<QString> note = co_await std::move(asking);
  // A cancelled prompt gives no value and changes nothing, whereas an empty text is an answer and
  // clears the note.
  if (!alive || !note) co_return;
  services_.state.setMasterNote(*identity, note->trimmed());
}

QCoro::Task<void> SettingsListModel::leaveIdentity() {
  if (!services_.state.master()) co_return;
  QPointer<SettingsListModel> alive(this);
  // Taken as locals before the first wait, so that later steps need not go through the model to
  // reach them.
  UiHost& ui = services_.ui;
  AppState& state = services_.state;
  QCoro::Task<bool> asking =
      confirmedBy(ui, "退出身份？", "退出后回到首屏。本机数据保留，再导入这组助记词即可回到这个身份。", "退出");
  const bool confirmed = co_await std::move(asking);
  if (!alive || !confirmed) co_return;
  // Stays empty unless leaving is refused for want of a network; the notice below depends on that.
  QString refusal;
  try {
    QCoro::Task<void> leaving = withProgress(ui, state.exitMasterOnline());
    co_await std::move(leaving);
  } catch (const NoNetworkException& offline) {
    refusal = offline.message();
  }
  // Checked again because the model may have gone during the exit itself.
  if (alive && !refusal.isEmpty()) showSnack(ui, refusal);
}

// Runs at construction and again after a clearing. The result is stored before the rebuild, which
// reads it as one of the row inputs.
QCoro::Task<void> SettingsListModel::measureCache() {
  QPointer<SettingsListModel> alive(this);
  QCoro::Task<AppState::ClearableCache> measuring = services_.state.clearableFileCache();
  const AppState::ClearableCache cache = co_await std::move(measuring);
  if (!alive) co_return;
  cacheBytes_ = cache.bytes;
  rebuild();
}

QCoro::Task<void> SettingsListModel::clearCache() {
  // Until the first measurement is done the size is unknown, which differs from zero: a click then
  // does nothing, while a measured zero gets a notice.
  if (!cacheBytes_) co_return;
  UiHost& ui = services_.ui;
  if (*cacheBytes_ == 0) {
    showSnack(ui, QStringLiteral("没有可以清理的缓存"));
    co_return;
  }
  QPointer<SettingsListModel> alive(this);
  AppState& state = services_.state;
  QCoro::Task<bool> asking = confirmedBy(ui, "清理缓存？", "清理后，聊天里的图片、视频和文件将无法恢复。", "清理");
  const bool confirmed = co_await std::move(asking);
  // The question and the clearing are separate waits, so the model is tested after each of them.
  if (!alive || !confirmed) co_return;
  QCoro::Task<qint64> clearing = withProgress(ui, state.clearFileCache());
  const qint64 freed = co_await std::move(clearing);
  if (!alive) co_return;
  // Reports the bytes the clearing returned, not the size measured before, since the cache may
  // have changed in between.
  ui.showSnack(t(QStringLiteral("已清理 {p0}"), {{QStringLiteral("p0"), formatSize(freed)}}), kSnackDefaultMs);
  // Measures afresh and does not assume zero, so the row shows what is still clearable;
  // measureCache() makes its own check for a vanished model.
  co_await measureCache();
}

}  // namespace velaro::app

#include "moc_settings_list_model.cpp"
