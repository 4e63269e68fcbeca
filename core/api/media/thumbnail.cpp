/*
 * Forwards the API call to the media layer and returns its Thumbnail unchanged.
 */
#include "api/media/thumbnail.h"

#include "media/thumbnail.h"

namespace velaro::api {

Thumbnail make_thumbnail(Bytes image) { return media::make_thumbnail(image); }

}  // namespace velaro::api
