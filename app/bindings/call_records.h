#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/call_records.h"

// The app's classes of the call module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using CallAnswer = CallAnswerOf<QtVocabulary>;
using CallEnd = CallEndOf<QtVocabulary>;
using CallFrameKeys = CallFrameKeysOf<QtVocabulary>;
using CallIce = CallIceOf<QtVocabulary>;
using CallOffer = CallOfferOf<QtVocabulary>;

}  // namespace velaro::app
