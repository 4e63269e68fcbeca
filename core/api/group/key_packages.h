/*
 * Declares two ways to make a key package from a dk_seed and an identity, and two questions about
 * an existing one.
 */
#pragma once

#include <string>

#include "base/bytes.h"
#include "wire/group_records.h"

// Key packages for group invitations.
namespace velaro::api {

KeyPackageOut group_key_package(Bytes dk_seed, MlsIdentity identity);
KeyPackageOut group_key_package_without_single(Bytes dk_seed, MlsIdentity identity);
std::string group_key_package_sid(Bytes key_package);
bool group_key_package_supports_single(Bytes key_package);

}  // namespace velaro::api
