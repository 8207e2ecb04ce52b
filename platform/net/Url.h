#pragma once
// Web addresses: building them with safely encoded query values, checking their scheme, and a
// form fit for log lines (no query, no user name or password).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Url {
 public:
  using Query = std::vector<std::pair<std::string, std::string>>;

  // Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~.
  static std::string Encode(std::string_view value);
  // `base` with the encoded pairs appended as its query ("?" or "&" as needed, before any "#").
  static std::string WithQuery(std::string_view base, const Query& query);
  // Appends `segment`, encoded, as one more path segment of `base` (a "/" in it is encoded too).
  static std::string WithPathSegment(std::string_view base, std::string_view segment);
  // The scheme in lower case ("https"), or "" when `url` cannot be parsed.
  static std::string Scheme(std::string_view url);
  // Whether `url` parses as an absolute http or https address with a host.
  static bool IsHttp(std::string_view url);
  // Whether `url` names a user or password before its host ("https://a@b/"): such an address
  // reads as one host and goes to another.
  static bool HasUserInfo(std::string_view url);
  // The address in curl's normal form ("http:/x" -> "http://x/", "a/../b" -> "b"), the one that
  // is fetched or opened; "" when it cannot be parsed.
  static std::string Normalized(std::string_view url);
  // scheme://host[:port]/path: what log lines may show of `url`.
  static std::string ForLog(std::string_view url);
};

}  // namespace eng
