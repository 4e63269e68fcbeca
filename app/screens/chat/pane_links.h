#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <functional>
#include <memory>

#include "chat/chat_links.h"
#include "chat/chat_links_list_model.h"
#include "chat/open_link.h"
#include "places/location_links.h"
#include "runtime/clock.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The header's link list of a conversation pane: the web addresses among
// the messages it offers, opened, forwarded or deleted from the list.
class PaneLinks {
 public:
  struct Thread {
    // The messages whose addresses are listed, oldest first.
    std::function<QList<models::Message>()> messages;
    // Where a received authorised link of the message leads.
    std::function<chat::LinkResolver(const models::Message&)> resolverFor;
    std::function<void(const models::Message&)> forward;
    // Where the messages of a deleted link go from, only on this device.
    AccountPtr account;
    ThreadPtr thread;
  };
  // Without a preview cache there is no list.
  PaneLinks(LinkMetaCache* meta, AppState& state, UiHost& ui, UrlLauncher& browser, Clock& clock, Thread thread);

  // Whether the pane has a list at all; the pane tells whether it holds links.
  bool available() const { return list_ != nullptr; }
  chat::ChatLinksListModel* listObject() { return list_.get(); }
  // Before the list opens.
  void reload();
  // The list's answer: an address opens it, "forward:" forwards it,
  // "delete:" asks to delete its messages here; the context is what asks.
  void choose(const QString& value, QObject* context);

 private:
  // The newest received authorised copy of the address decides where it leads.
  chat::LinkResolver resolverOf(const QString& address) const;

  AppState& state_;
  UiHost& ui_;
  UrlLauncher& browser_;
  Clock& clock_;
  Thread thread_;
  std::unique_ptr<chat::ChatLinksListModel> list_;
};

}  // namespace velaro::app
