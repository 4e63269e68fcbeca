/*
 * Builds a group's composer by tying its send callbacks to the group's actions. Most callbacks
 * only pass their arguments on, while composing a link goes through the sheets and a sticker's
 * bytes come from the app state.
 */
#include "screens/group/group_composer.h"

namespace velaro::app {
namespace {

ComposerSends groupSends(GroupChatActions& actions, AppState& state, ChatSheets& sheets) {
  // The callbacks copy these pointers, so they don't depend on this function's parameters once it
  // has returned. They aren't checked before use, so the actions and the state must live as long
  // as the callbacks.
  GroupChatActions* host = &actions;
  AppState* shared = &state;
  ComposerSends sends;
  sends.text = [host](QString text, bool pin) { return host->sendText(std::move(text), pin); };
  sends.sealed = [host](QString text, QString pin, QString hint) {
    return host->sendPin(std::move(text), std::move(pin), std::move(hint));
  };
  sends.files = [host](QList<media::PickedMedia> files, bool pin) { return host->sendFiles(std::move(files), pin); };
  sends.file = [host](QByteArray bytes, QString name, QString mime, qint64 durationMs, bool pin) {
    return host->sendFile(std::move(bytes), std::move(name), std::move(mime), durationMs, pin);
  };
  sends.mention = [host] { return host->pickMember(); };
  sends.contacts = [host](bool pin) { return host->shareContacts(pin); };
  sends.favorite = [host] { return host->sendFavorite(); };
  sends.composeLink = [host, shared, sheets = &sheets] {
    // Held by value, so a preset forgotten later on the sheet is removed from the account the
    // sheet was opened for.
    const AccountPtr account = host->account();
    return sheets->composeLink(account, [shared, account](const models::LinkPreset& preset) {
      shared->forgetLink(*account, preset);
    });
  };
  sends.link = [host](chat::LinkCompose link, bool pin) { return host->sendLink(std::move(link), pin); };
  sends.stickerItems = [host] { return host->account()->stickers; };
  sends.stickerBytes = [host, shared](models::StickerItem item) {
    return shared->stickers().bytes(host->account(), std::move(item));
  };
  sends.sticker = [host](QByteArray bytes, QString mime) { return host->sendSticker(std::move(bytes), std::move(mime)); };
  return sends;
}

}  // namespace

std::unique_ptr<ComposerModel> groupComposer(GroupChatActions& actions, AppState& state, ChatSheets& sheets,
                                             UiHost& ui, QObject* parent) {
  // Guarded, unlike the pointers in the sends: once the actions are gone, the question about
  // pinning answers false instead of reading a dead object.
  QPointer<GroupChatActions> host(&actions);
  ComposerLooks looks;
  looks.canPinSend = [host] { return host && host->isAdmin(); };
  looks.title = actions.group()->name;
  looks.maxItems = 100;
  auto composer = std::make_unique<ComposerModel>(groupSends(actions, state, sheets), std::move(looks), sheets, ui,
                                                  ComposerModel::fontMeasure(), parent);
  composer->takeFieldRequests(actions.focusInput, actions.hideKeyboard);
  return composer;
}

}  // namespace velaro::app
