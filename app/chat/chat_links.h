#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>

#include "models/message.h"
#include "ui/ui_host.h"

// The list of addresses sent in a conversation: what its menu entries
// answer, and deleting every message of one address.
namespace velaro::app::chat {

// How long an entry must be held before it asks to delete its address.
inline constexpr qint64 linkHoldToDeleteMs = 3000;

struct LinkMenuChoice {
  enum Kind { open, forward, remove };
  Kind kind = open;
  QString address;
  bool operator==(const LinkMenuChoice&) const = default;
};

// The menu's answers: an address, "forward:" or "delete:" and the address.
QString linkForwardValue(const QString& address);
QString linkDeleteValue(const QString& address);
LinkMenuChoice readLinkMenuValue(const QString& value);

// The question before the messages of one address are deleted here.
ConfirmRequest deleteLinkQuestion(qsizetype messageCount);

using DeleteMessages = std::function<QCoro::Task<void>(QList<models::Message>)>;
// Asks, then deletes the link messages of the address; nothing to ask when
// none carries it.
QCoro::Task<void> confirmDeleteLink(UiHost& ui, QList<models::Message> messages, QString address,
                                    DeleteMessages remove);

}  // namespace velaro::app::chat
