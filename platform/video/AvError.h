#pragma once
// libav's own text for one of its error codes, for the error lines of the video decoder and writer.
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace eng {

inline std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

}  // namespace eng
