/*
 * Asks each question by showing a dialog through ui_ and suspending until it closes, then turns
 * the QVariant result into the type the chat expects. An empty optional from the dialog means it
 * was cancelled and is passed on as std::nullopt, apart from any real value. The dialogs get ui_
 * as their parent. Picking cards goes through the shared picker instead, and composing a link can
 * take two dialogs in a row.
 */
#include "desktop/composer/desktop_chat_sheets.h"

#include <QGuiApplication>
#include <QVariantMap>

#include "desktop/composer/burn_dialog_model.h"
#include "desktop/composer/link_dialog_model.h"
#include "desktop/composer/link_history_dialog_model.h"
#include "desktop/composer/pin_entry_dialog_model.h"
#include "desktop/composer/pin_setup_dialog_model.h"
#include "desktop/pickers/desktop_pickers.h"
#include "desktop/pickers/picker_flows.h"
#include "l10n/localisation.h"

namespace velaro::app {

QCoro::Task<std::optional<std::int64_t>> DesktopChatSheets::chooseBurnTime(std::int64_t current) {
  const std::optional<QVariant> result = co_await ui_.show(new BurnDialogModel(current, &ui_));
  // Only a missing result is a cancel; a chosen time of 0 comes back as 0.
  if (!result) co_return std::nullopt;
  co_return result->toLongLong();
}

QCoro::Task<std::optional<PinSeal>> DesktopChatSheets::setUpPin(PinSeal current, bool editing) {
  auto* dialog = new PinSetupDialogModel(current.pin, current.hint, editing, &ui_);
  const std::optional<QVariant> result = co_await ui_.show(dialog);
  if (!result) co_return std::nullopt;
  // The two keys must match those the dialog closes with, since a key that is absent from the map
  // reads as an empty string without any error.
  const QVariantMap seal = result->toMap();
  PinSeal chosen{.pin = seal.value(QStringLiteral("pin")).toString(),
                 .hint = seal.value(QStringLiteral("hint")).toString()};
  co_return chosen;
}

QCoro::Task<std::optional<QString>> DesktopChatSheets::enterPin(QString hint, int triesLeft, bool mine) {
  const std::optional<QVariant> result =
      co_await ui_.show(new PinEntryDialogModel(std::move(hint), triesLeft, mine, &ui_));
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<QList<CardInfo>>> DesktopChatSheets::pickContactCards(AccountPtr account, QString recipient) {
  QList<FriendPtr> others;
  for (const FriendPtr& contact : account->connectedFriends()) {
    if (contact->sid != recipient) others.append(contact);
  }
  // This list is kept across the wait, so the picks are resolved against the friends that were
  // offered, even if the account's friends change meanwhile.
  const QList<FriendPtr> candidates = friendsByName(std::move(others));
  const QString own;  // the own card's id: no friend has an empty SID
  // The own row comes first and is there even without connected friends, so the picker has at
  // least one item.
  QList<PickItem> items{{.id = own,
                         .label = account->username() + t(QStringLiteral("（我）")),
                         .avatar = chat::accountAvatar(*account),
                         .note = std::nullopt}};
  // A friend without a username gets a text saying the card cannot be shared; the others get no
  // note.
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
  const std::optional<QStringList> picked = co_await showDesktopPicker(ui_, std::move(request));
  if (!picked) co_return std::nullopt;
  QList<CardInfo> cards;
  // The own card leads the result, whatever the order of picking.
  if (picked->contains(own)) cards.append(ownCard_(account));
  for (const FriendPtr& contact : pickedFriends(candidates, *picked)) {
    cards.append({.sid = contact->sid,
                  .username = contact->username,
                  .invite = {},
                  .avatar = contact->peerAvatar,
                  .nickname = contact->nickname});
  }
  co_return cards;
}

QCoro::Task<std::optional<QList<models::Message>>> DesktopChatSheets::pickFavorites(AccountPtr) {
  co_return std::nullopt;
}

// Works in up to two steps. With a history, the first dialog offers its entries: one picked for
// use is returned at once, one picked for editing goes on to the link dialog, and a choice without
// an entry opens that dialog with the default start. Without an account or a history the first
// step is skipped.
QCoro::Task<std::optional<chat::LinkCompose>> DesktopChatSheets::composeLink(AccountPtr account, LinkForget forget) {
  std::optional<models::LinkPreset> edited;
  QList<models::LinkPreset> history = account ? account->linkHistory : QList<models::LinkPreset>();
  if (!history.isEmpty()) {
    const std::optional<QVariant> chosen =
        co_await ui_.show(new LinkHistoryDialogModel(std::move(history), std::move(forget), &ui_));
    // Cancelling the history ends the whole question; the link dialog does not follow.
    if (!chosen) co_return std::nullopt;
    LinkHistoryChoice choice = LinkHistoryDialogModel::choiceOf(*chosen);
    // Reused as it stands, with its login, so there is no entry to replace.
    if (choice.preset && !choice.edit) {
      co_return chat::LinkCompose{.url = choice.preset->url, .auth = choice.preset->draft(), .replaces = std::nullopt};
    }
    // Empty when no entry was picked, which makes the next dialog start a new link.
    edited = std::move(choice.preset);
  }
  // The system clipboard needs a GUI application; without one nothing is pasted.
  const Clipboard* clipboard = qGuiApp ? &clipboard_ : nullptr;
  const std::optional<QVariant> result = co_await ui_.show(new LinkDialogModel(ui_, clipboard, std::move(edited), &ui_));
  if (!result) co_return std::nullopt;
  co_return LinkDialogModel::composeOf(*result);
}

}  // namespace velaro::app
