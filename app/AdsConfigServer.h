#pragma once
// Serves one ad-configuration file on 127.0.0.1 for the run, so the desktop program fetches its
// remote ad configuration over HTTP exactly as a phone fetches it from its host.
#include <string>

class AdsConfigServer {
 public:
  // Starts serving `filePath` at http://127.0.0.1:PORT/AdIds.json on a free port; returns that
  // address, or "" (with a line on stderr) when no server could be started. The file is read at
  // each request.
  static std::string Start(const std::string& filePath);
  // Stops the server (idempotent).
  static void Stop();
};
