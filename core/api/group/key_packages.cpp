/*
 * Adds the current time to each key package call and wipes the dk_seed copies of those that make
 * one.
 */
#include "api/group/key_packages.h"

#include "api/group/clock.h"
#include "base/secret_bytes.h"
#include "group/key_packages.h"

namespace velaro::api {

KeyPackageOut group_key_package(Bytes dk_seed, MlsIdentity identity) {
  WipeOnExit wipe(dk_seed);
  return group::group_key_package(dk_seed, identity, true, lifetime_clock_now());
}

KeyPackageOut group_key_package_without_single(Bytes dk_seed, MlsIdentity identity) {
  WipeOnExit wipe(dk_seed);
  // Differs from group_key_package just in this false flag.
  return group::group_key_package(dk_seed, identity, false, lifetime_clock_now());
}

std::string group_key_package_sid(Bytes key_package) {
  // Reading a package is given the time too, so the answer may depend on when it is asked.
  return group::group_key_package_sid(key_package, lifetime_clock_now());
}

bool group_key_package_supports_single(Bytes key_package) {
  return group::group_key_package_supports_single(key_package, lifetime_clock_now());
}

}  // namespace velaro::api
