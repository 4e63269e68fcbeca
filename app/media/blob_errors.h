#pragma once

#include "bindings/core_exceptions.h"

// The failures of blob transfers besides RelayException and the transport's.
namespace velaro::app {

// The blob is gone, or its URL or size cannot be fetched.
class BlobExpired : public BindingsFailure {
 public:
  BlobExpired();
};

// The relay offers no transfer endpoint.
class TransferUnsupported : public BindingsFailure {
 public:
  TransferUnsupported();
};

// The caller's cancelled test stopped a file upload.
class UploadCancelled : public BindingsFailure {
 public:
  UploadCancelled();
};

// The application is closing: no blob transfer starts any more.
class TransfersClosed : public BindingsFailure {
 public:
  TransfersClosed();
};

}  // namespace velaro::app
