#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "bindings/core_exceptions.h"
#include "bindings/messaging_records.h"
#include "web/web_fetch.h"

// The exchanges of authorised links with the callback of the link's owner:
// share reports, reshares for forwarded links, and the resolution of a
// received link when it is opened.
namespace velaro::app {

// A callback's answer that does not hold together; the message names what.
class LinkReplyError : public BindingsFailure {
 public:
  explicit LinkReplyError(QString message) : BindingsFailure("LinkReplyError", std::move(message)) {}
};

// The user did not let the app send the forward's recipients to the callback.
class ReshareDeclined : public BindingsFailure {
 public:
  ReshareDeclined() : BindingsFailure("ReshareDeclined", QStringLiteral("reshare not confirmed")) {}
};

// Asks the user before the SIDs of the people a link is forwarded to go to
// the server that the link's sender chose.
class ReshareConsent {
 public:
  virtual ~ReshareConsent() = default;
  virtual QCoro::Task<bool> allowReshare(QString callbackHost, int recipientCount) = 0;
};

struct LinkResolved {
  QString url;                          // the address to open
  std::optional<LinkAuthInfo> auth;     // what the message keeps
  bool changed = false;                 // whether the caller stores auth on the message
};

struct LinkReshareGrants {
  qint64 exp = 0;
  QMap<QString, QByteArray> genTokens;  // by target SID
};

// Owned by AppState, main thread only. The web tools and the consent
// outlive it; an exchange still running when it is destroyed goes on with
// its own copies and ends as it would have.
class LinkCallbacks {
 public:
  // allowLoopback lets local test servers through; callbacks are otherwise
  // never internal hosts nor address literals.
  LinkCallbacks(WebTools tools, ReshareConsent& consent, bool allowLoopback = false);

  // Posts the JSON text to a callback address and returns the answer's text.
  // The address is checked again here, whatever said it was fine before; a
  // redirect fails like any status other than 200.
  QCoro::Task<QString> postLinkCallback(QString address, QByteArray json);

  QCoro::Task<void> shareLink(QString callback, qint64 exp, QString ext, QString from, qint64 iat, QString rootToken,
                              QString sid, QString url);

  // None when the link expired. Asks the consent first; a refusal throws
  // ReshareDeclined and posts nothing.
  QCoro::Task<std::optional<LinkReshareGrants>> reshareLink(QString callback, qint64 exp, QString ext, QString from,
                                                            QByteArray genToken, qint64 iat, QStringList targetSids,
                                                            QString url);

  // Never fails: a failed callback opens the address with the stored
  // authorisation.
  QCoro::Task<LinkResolved> resolveLink(LinkAuthInfo auth, qint64 now, QString ownSid, QString url);

 private:
  QCoro::Task<LinkResolved> resolveThroughCallback(LinkAuthInfo auth, qint64 now, QString ownSid, QString url);

  WebTools tools_;
  ReshareConsent& consent_;
  bool allowLoopback_;
};

}  // namespace velaro::app
