#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/message_body_records.h"
#include "wire/messaging_records.h"

// The app's classes of the messaging module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using CardInfo = CardInfoOf<QtVocabulary>;
using DeviceKeys = DeviceKeysOf<QtVocabulary>;
using EkKeys = EkKeysOf<QtVocabulary>;
using FkKeys = FkKeysOf<QtVocabulary>;
using HeaderWithoutGid = HeaderWithoutGidOf<QtVocabulary>;
using Inbound = InboundOf<QtVocabulary>;
using Intro = IntroOf<QtVocabulary>;
using LinkAuthInfo = LinkAuthInfoOf<QtVocabulary>;
using LocationInfo = LocationInfoOf<QtVocabulary>;
using MediaInfo = MediaInfoOf<QtVocabulary>;
using MessageHeader = MessageHeaderOf<QtVocabulary>;
using OwnKeybook = OwnKeybookOf<QtVocabulary>;
using PeerBundle = PeerBundleOf<QtVocabulary>;
using PeerFk = PeerFkOf<QtVocabulary>;
using PeerKeybook = PeerKeybookOf<QtVocabulary>;
using PinOpened = PinOpenedOf<QtVocabulary>;
using Sealed = SealedOf<QtVocabulary>;

}  // namespace velaro::app
