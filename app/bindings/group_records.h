#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/group_records.h"

// The app's classes of the group module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using GroupApproval = GroupApprovalOf<QtVocabulary>;
using GroupInfo = GroupInfoOf<QtVocabulary>;
using GroupMember = GroupMemberOf<QtVocabulary>;
using GroupOut = GroupOutOf<QtVocabulary>;
using GroupPayload = GroupPayloadOf<QtVocabulary>;
using GroupProcessed = GroupProcessedOf<QtVocabulary>;
using GroupRun = GroupRunOf<QtVocabulary>;
using GroupSent = GroupSentOf<QtVocabulary>;
using KeyPackageOut = KeyPackageOutOf<QtVocabulary>;
using MlsIdentity = MlsIdentityOf<QtVocabulary>;

}  // namespace velaro::app
