#pragma once
// Serves the cross-promotion folder (catalogues and their pictures) on 127.0.0.1 for the run,
// so the in-house placements fetch their catalogues over HTTP as on a phone. In a catalogue the
// text "{host}" is replaced by the server's address, so the entries' picture addresses point at it.
#include <string>

class PromoServer {
 public:
  // Serves the plain files of `folder` at http://127.0.0.1:PORT/promo/NAME on a free port and
  // returns http://127.0.0.1:PORT/promo, or "" (with a line on stderr) when it cannot.
  static std::string Start(const std::string& folder);
  static void Stop();
};
