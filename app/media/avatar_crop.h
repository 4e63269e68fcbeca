#pragma once

#include <QByteArray>
#include <stdexcept>

// Cuts a chosen picture to the square the user framed and encodes it as a
// JPEG small enough for a profile message. Pure: safe on any thread.
namespace velaro::app::media {

inline constexpr qsizetype kMaxAvatarBytes = 30'000;

struct AvatarCrop {
  QByteArray bytes;  // the picture file as chosen
  double left = 0;   // the square, in pixels of the upright picture
  double top = 0;
  double side = 0;
};

// The picture cannot be used: "unsupported image" or
// "avatar too large after compression".
class AvatarFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tries 320, 256 and 200 pixels (never enlarging), each at falling JPEG
// qualities, and gives the first encoding that fits.
QByteArray cropAvatarJpeg(const AvatarCrop& crop);

}  // namespace velaro::app::media
