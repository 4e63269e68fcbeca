/*
 * Opens the chat's dialogs on the window's UI host and turns the loosely typed value each closes
 * with into a typed answer. A dialog closed without a result becomes nullopt, which callers can
 * tell from an answer that is zero, empty or false. form_ chooses between the sheet and dialog
 * variants of the camera, contact and link steps. Composing a link is the longest path: it loops
 * between the history list and the link dialog over one shared working copy of the history.
 */
#include "screens/composer/window_chat_sheets.h"

#include <QGuiApplication>
#include <QVariantMap>

#include "l10n/localisation.h"
#include "models/accounts.h"
#include "screens/composer/burn_dialog_model.h"
#include "screens/composer/link_dialog_model.h"
#include "screens/composer/link_history_dialog_model.h"
#include "screens/composer/pin_entry_dialog_model.h"
#include "screens/composer/pin_setup_dialog_model.h"
#include "screens/composer/sticker_manage_dialog_model.h"
#include "screens/pickers/option_sheet_model.h"
#include "screens/pickers/picker_flows.h"
#include "screens/pickers/window_pickers.h"
#include "screens/share/share_contacts_model.h"
#include "ui/gui_application.h"

namespace velaro::app {
namespace {

// chooseCameraMode() compares the chosen key with "video", so a renamed key has to change there
// too.
QList<SheetOption> cameraModes() {
  return {{.key = QStringLiteral("photo"), .icon = QStringLiteral("📷"), .label = t(QStringLiteral("拍照片"))},
          {.key = QStringLiteral("video"), .icon = QStringLiteral("🎥"), .label = t(QStringLiteral("录视频"))}};
}

}  // namespace

// A dialog that closes with 0 returns 0, while one closed without a choice returns nullopt.
QCoro::Task<std::optional<std::int64_t>> WindowChatSheets::chooseBurnTime(std::int64_t current) {
  const std::optional<QVariant> result = co_await ui_.show(formed(new BurnDialogModel(current, &ui_)));
  if (!result) co_return std::nullopt;
  co_return result->toLongLong();
}

QCoro::Task<std::optional<PinSeal>> WindowChatSheets::setUpPin(PinSeal current, bool editing) {
  auto* dialog = formed(new PinSetupDialogModel(current.pin, current.hint, editing, &ui_));
  const std::optional<QVariant> result = co_await ui_.show(dialog);
  if (!result) co_return std::nullopt;
  // The dialog closes with a map holding "pin" and "hint"; a key missing from it would read as an
  // empty string.
  const QVariantMap seal = result->toMap();
  PinSeal chosen{.pin = seal.value(QStringLiteral("pin")).toString(),
                 .hint = seal.value(QStringLiteral("hint")).toString()};
  co_return chosen;
}

// Returns once the dialog has closed; changes to the list are made from inside it, so there is no
// answer to pass on.
QCoro::Task<void> WindowChatSheets::manageStickers(AppState& state, AccountPtr account, StickerAdd add) {
  co_await ui_.show(new StickerManageDialogModel(state, ui_, std::move(account), std::move(add), &ui_));
}

QCoro::Task<std::optional<QString>> WindowChatSheets::enterPin(QString hint, int triesLeft, bool mine) {
  const std::optional<QVariant> result =
      co_await ui_.show(formed(new PinEntryDialogModel(std::move(hint), triesLeft, mine, &ui_)));
  // Keeps a cancelled entry apart from an entered empty text.
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<bool>> WindowChatSheets::chooseCameraMode() {
  QCoro::Task<std::optional<QString>> asking = chooseOption(ui_, cameraModes(), form_ == Form::sheets);
  const std::optional<QString> chosen = co_await std::move(asking);
  if (!chosen) co_return std::nullopt;
  // True stands for video and false for photo; nullopt means neither was chosen.
  co_return *chosen == QLatin1String("video");
}

QCoro::Task<std::optional<QList<CardInfo>>> WindowChatSheets::pickContactCards(AccountPtr account, QString recipient) {
  // The recipient is left out, so that nobody is sent their own card.
  QList<FriendPtr> others;
  for (const FriendPtr& contact : account->connectedFriends()) {
    if (contact->sid != recipient) others.append(contact);
  }
  QCoro::Task<std::optional<ContactPick>> picking =
      form_ == Form::sheets ? pickContactsOnPage(account, std::move(others)) : pickContactsInDialog(account, others);
  const std::optional<ContactPick> picked = co_await std::move(picking);
  if (!picked) co_return std::nullopt;
  QList<CardInfo> cards;
  // The own card, when picked, goes ahead of the friends' cards.
  if (picked->me) cards.append(ownCard_(account));
  for (const FriendPtr& contact : picked->friends) {
    cards.append({.sid = contact->sid,
                  .username = contact->username,
                  .invite = {},
                  .avatar = contact->peerAvatar,
                  .nickname = contact->nickname});
  }
  co_return cards;
}

QCoro::Task<std::optional<WindowChatSheets::ContactPick>> WindowChatSheets::pickContactsInDialog(
    AccountPtr account, QList<FriendPtr> others) {
  // Sorted once and used twice: for the rows shown and for finding the picked friends afterwards.
  const QList<FriendPtr> candidates = friendsByName(std::move(others));
  const QString own;  // the own card's id: no friend has an empty SID
  QList<PickItem> items{{.id = own,
                         .label = account->username() + t(QStringLiteral("（我）")),
                         .avatar = chat::accountAvatar(*account),
                         .note = std::nullopt}};
  // A friend without a username gets a note saying why the contact cannot be shared; the others
  // get none.
  items += friendItems(candidates, [](const models::Friend& contact) -> std::optional<QString> {
    if (!contact.username.isEmpty()) return std::nullopt;
    return t(QStringLiteral("对方版本过旧，不能分享"));
  });
  PickerRequest request{.action = t(QStringLiteral("发送")),
                        .items = std::move(items),
                        .title = t(QStringLiteral("分享联系人")),
                        .empty = {},
                        .min = 1,
                        .max = PickerRequest::kNoLimit};
  const std::optional<QStringList> picked = co_await showPicker(ui_, std::move(request));
  if (!picked) co_return std::nullopt;
  // The own row is not a friend, so it is split off into the me flag and the remaining ids are
  // looked up among the candidates.
  co_return ContactPick{.me = picked->contains(own), .friends = pickedFriends(candidates, *picked)};
}

QCoro::Task<std::optional<WindowChatSheets::ContactPick>> WindowChatSheets::pickContactsOnPage(
    AccountPtr account, QList<FriendPtr> others) {
  // Only the account is moved; the friends are needed again below to turn the picked ids back into
  // contacts.
  auto* page = new ShareContactsModel(std::move(account), others, &ui_);
  const std::optional<QVariant> result = co_await ui_.show(page);
  if (!result) co_return std::nullopt;
  const QVariantMap picked = result->toMap();
  co_return ContactPick{.me = picked.value(QStringLiteral("me")).toBool(),
                        .friends = pickedFriends(inShareOrder(others),
                                                 picked.value(QStringLiteral("friends")).toStringList())};
}

namespace {

// The account's root tokens with the lifetime last used with each, 0 for none.
LinkAuthDialogModel::RootTokens rootTokensOf(const models::SubAccount& account) {
  LinkAuthDialogModel::RootTokens tokens;
  // Goes by the list of root tokens, so a lifetime stored for a token no longer in that list is
  // left out.
  for (const QString& token : account.linkRootTokens) {
    const std::int64_t* seconds = account.linkTokenLifetimes.find(token);
    tokens.insert(token, seconds ? *seconds : 0);
  }
  return tokens;
}

}  // namespace

QCoro::Task<std::optional<chat::LinkCompose>> WindowChatSheets::composeLink(AccountPtr account, LinkForget forget) {
  // A working copy: what the history or the login sheet deletes is gone from
  // both, and each equal entry is reported once.
  auto history = std::make_shared<QList<models::LinkPreset>>(account ? account->linkHistory : QList<models::LinkPreset>());
  // The lambda shares ownership of the list, so its copies in the history list and the link dialog
  // all delete from the same one.
  const LinkForget forgetHere = [history, forget = std::move(forget)](const models::LinkPreset& preset) {
    // Repeats until no equal entry is left; with two equal entries, forget is called twice.
    while (history->removeOne(preset)) {
      if (forget) forget(preset);
    }
  };
  // No account leaves this unset, which differs from an account whose token map is empty.
  std::optional<LinkAuthDialogModel::RootTokens> rootTokens;
  if (account) rootTokens = rootTokensOf(*account);
  // The system clipboard needs a GUI application; without one nothing is pasted.
  const Clipboard* clipboard = guiApplication() ? &clipboard_ : nullptr;
  for (;;) {  // the phone's "网址" comes back here
    std::optional<models::LinkPreset> edited;
    // Taken before the list is shown, because entries may be deleted while it is open.
    const bool listed = !history->isEmpty();
    if (listed) {
      auto* list = formed(new LinkHistoryDialogModel(*history, forgetHere, &ui_));
      list->previewSites(sites_);
      const std::optional<QVariant> chosen = co_await ui_.show(list);
      if (!chosen) co_return std::nullopt;
      LinkHistoryChoice choice = LinkHistoryDialogModel::choiceOf(*chosen);
      // Three outcomes: a preset not marked for editing is returned at once with its stored draft,
      // one marked for editing prefills the link dialog, and no preset opens that dialog without
      // one.
      if (choice.preset && !choice.edit) {
        co_return chat::LinkCompose{.url = choice.preset->url, .auth = choice.preset->draft(), .replaces = std::nullopt};
      }
      edited = std::move(choice.preset);
    }
    // Rebuilt on each pass so that deletions show. Presets with auth are all kept, while addresses
    // are listed once in history order: a, b, a gives a, b.
    QList<models::LinkPreset> used;
    QStringList addresses;
    for (const models::LinkPreset& preset : *history) {
      if (preset.hasAuth()) used.append(preset);
      if (!addresses.contains(preset.url)) addresses.append(preset.url);
    }
    auto* dialog = formed(new LinkDialogModel(ui_, clipboard, std::move(edited), rootTokens, std::move(used), &ui_));
    dialog->previewSites(sites_);
    if (form_ == Form::sheets) {
      // Going back is offered only if the list was shown on this pass and still has entries; once
      // all are deleted there is no list to return to.
      dialog->offerSheetSteps(
          {.addresses = std::move(addresses), .back = listed && !history->isEmpty(), .forget = forgetHere});
    }
    const std::optional<QVariant> result = co_await ui_.show(dialog);
    if (!result) co_return std::nullopt;
    chat::LinkCompose compose = LinkDialogModel::composeOf(*result);
    // A back result starts the loop again with a fresh edited value, so the earlier choice does
    // not carry over; anything else is the answer.
    if (!compose.isBack()) co_return compose;
  }
}

}  // namespace velaro::app
