#pragma once
// Opens a web address in the system browser: store pages, the privacy policy, promoted apps.
//
// Only absolute http and https addresses with a host and no user part are opened (and addresses
// of the store's own scheme, once one is allowed with AllowScheme); web addresses are opened in
// the normal form that was checked. The browser is started as `xdg-open URL` through
// posix_spawn, without a shell, so no character of the address is ever read as a command.
// Headless runs open nothing: they log "open link: URL" (without its query) and keep the
// address in a list that tests read.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class OpenLink {
 public:
  // Opens `url`; false (with an error line) when the address is refused or the browser could
  // not be started. In headless runs it is logged and recorded instead, and answers true.
  static bool Open(std::string_view url);
  // Whether Open would accept `url`: http or https (or an allowed store scheme) with a host, no
  // blanks or control characters.
  static bool IsAllowed(std::string_view url);
  // Accepts addresses of one more scheme ("market"), for a store that has its own.
  static void AllowScheme(std::string scheme);

  // Addresses headless runs have opened, oldest first (tests).
  static const std::vector<std::string>& opened();
  static void ClearOpened();

  // The program started to open a link ("xdg-open"); tests point it at a stand-in on PATH.
  static void SetLauncher(std::string program);
  static const std::string& launcher();
};

}  // namespace eng
