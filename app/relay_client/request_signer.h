#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "bindings/secret_bytes.h"

namespace velaro::app {

// Signs one request: (method, path, relay time, body) to the signature.
using RequestSigner =
    std::function<QCoro::Task<QByteArray>(const QString& method, const QString& path, qint64 ts, QByteArray body)>;

// Signs with a SID's device key through the core.
RequestSigner deviceKeySigner(std::shared_ptr<const SecretBytes> deviceKeySeed);

}  // namespace velaro::app
