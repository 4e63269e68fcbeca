#pragma once

#include <string_view>

#include "base/bytes.h"
#include "mls/group.h"
#include "mls/key_package_store.h"

// The MLS layer's state inside the state blob: a group's serialised state
// under the key "group", a key-package store's under "kp". Both are the
// layer's own versioned formats; the blob only carries them.
namespace velaro::group {

// The blob's texts, then "群状态里没有这个群" when it holds no group under its
// id and "读取群状态失败" when the layer cannot read the state it holds.
mls::Group load_group(ByteView blob);

// The group's state as a blob with its id; `failure` is the text when the
// layer cannot write it.
Bytes save_group(const mls::Group& group, std::string_view failure = "MLS 编码失败");

// A key-package store (a blob without group id); a blob without one holds no
// key packages. "读取群状态失败" when the layer cannot read it.
mls::KeyPackageStore load_key_package_store(ByteView blob);
Bytes save_key_package_store(const mls::KeyPackageStore& store);

}  // namespace velaro::group
