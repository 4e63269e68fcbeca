#pragma once

#include "models/message.h"

namespace velaro::app {

// What the body of a regular bubble is.
enum class BubbleContent {
  album,
  locked,       // a PIN message not yet opened
  burnContent,  // a received burn-after-reading message counting down
  burnClosed,   // a received burn-after-reading message not opened yet
  voice,
  sticker,
  media,
  card,
  location,
  sealed,  // a PIN message without text
  link,
  text,
};

// What a click on the bubble's body does.
enum class BubbleTap { none, openPin, openBurn, openLocation, showCard };

// What the pane tells the bubble beyond the message.
struct ContentFacts {
  bool album = false;
  bool locked = false;
  bool playback = false;  // the list can play voice
  bool cardValid = true;  // the card's invite matches it
};

// A received burn-after-reading message that was opened and is counting down.
bool isBurning(const models::Message& message);

BubbleContent bubbleContent(const models::Message& message, const ContentFacts& facts);
BubbleTap bubbleTap(BubbleContent content);

// Drawn without frame: a picture or video without caption, or an album,
// unless a quote, reactions or a lock or burn mark need the frame.
bool isBareMedia(const models::Message& message, BubbleContent content, bool quote, bool reactions);

// Media a phone's chat row draws in a frame of the bubble colour: a video,
// or a picture with a thumbnail; never a sticker.
bool framedMedia(const std::optional<MediaInfo>& media);
// The phone's framed row: framed media without quote, lock or burn time.
bool isFramedRow(const models::Message& message, BubbleContent content, bool quote);

// A plain voice message is drawn as a pill.
bool isVoicePill(const models::Message& message, BubbleContent content, bool senderShown, bool quote,
                 bool reactions, bool transcribing);

}  // namespace velaro::app
