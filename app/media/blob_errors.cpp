/*
 * Gives each blob failure its fixed code and message for BindingsFailure, so that callers can tell
 * them apart by type as well as by code.
 */
#include "media/blob_errors.h"

namespace velaro::app {

BlobExpired::BlobExpired() : BindingsFailure("BlobExpired", QStringLiteral("BlobExpired")) {}

TransferUnsupported::TransferUnsupported()
    : BindingsFailure("TransferUnsupported", QStringLiteral("TransferUnsupported")) {}

UploadCancelled::UploadCancelled() : BindingsFailure("UploadCancelled", QStringLiteral("upload cancelled")) {}

TransfersClosed::TransfersClosed() : BindingsFailure("TransfersClosed", QStringLiteral("transfers closed")) {}

}  // namespace velaro::app
