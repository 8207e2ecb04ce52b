/*
 * Builds addresses as plain text and inspects them through libcurl's URL parser. The two builders
 * share Encode and work on the base string without parsing it, while the scheme, user and log
 * queries each parse the address afresh and read the parts they need. An address that does not
 * parse gives an empty string, false or a placeholder.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <memory>

namespace eng {
namespace {

struct Parsed {
  bool ok = false;
  std::string scheme, host, port, path, user, password, full;
};

std::string Part(CURLU* u, CURLUPart part) {
  char* s = nullptr;
  // A part the address lacks is an error to curl and reads as "" here. The string curl hands out
  // belongs to the caller, so it is copied and freed.
  if (curl_url_get(u, part, &s, 0) != CURLUE_OK || !s) return "";
  std::string out = s;
  curl_free(s);
  return out;
}

// curl's own parser, so that what we check is what curl will fetch.
Parsed Parse(std::string_view url) {
  Parsed p;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
  if (!u || url.empty()) return p;
  std::string s(url);
  // c_str() ends at the first NUL for curl, which would then check a shorter address than the one
  // given.
  if (s.find('\0') != std::string::npos) return p;
  if (curl_url_set(u.get(), CURLUPART_URL, s.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return p;
  p.scheme = Part(u.get(), CURLUPART_SCHEME);
  p.host = Part(u.get(), CURLUPART_HOST);
  p.port = Part(u.get(), CURLUPART_PORT);
  p.path = Part(u.get(), CURLUPART_PATH);
  p.user = Part(u.get(), CURLUPART_USER);
  p.password = Part(u.get(), CURLUPART_PASSWORD);
  p.full = Part(u.get(), CURLUPART_URL);
  p.ok = !p.scheme.empty();
  return p;
}

}  // namespace

std::string Url::Encode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High four bits first, byte by byte: a space (0x20) becomes %20.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Url::WithQuery(std::string_view base, const Query& query) {
  std::string_view fragment;
  // The fragment is set aside so the pairs land before it: "/p#x" with a=1 gives "/p?a=1#x".
  if (size_t hash = base.find('#'); hash != std::string_view::npos) {
    fragment = base.substr(hash);
    base = base.substr(0, hash);
  }
  std::string out(base);
  bool hasQuery = out.find('?') != std::string::npos;
  for (auto& [k, v] : query) {
    // A base that already ends in "?" or "&" needs no separator: "/p?" gives "/p?a=1", not
    // "/p?&a=1".
    if (!hasQuery) out += '?', hasQuery = true;
    else if (out.back() != '?' && out.back() != '&') out += '&';
    out += Encode(k);
    out += '=';
    out += Encode(v);
  }
  out += fragment;
  return out;
}

std::string Url::WithPathSegment(std::string_view base, std::string_view segment) {
  std::string out(base);
  if (out.empty() || out.back() != '/') out += '/';
  return out + Encode(segment);
}

std::string Url::Scheme(std::string_view url) { return Parse(url).scheme; }

bool Url::IsHttp(std::string_view url) {
  Parsed p = Parse(url);
  return p.ok && (p.scheme == "http" || p.scheme == "https") && !p.host.empty();
}

bool Url::HasUserInfo(std::string_view url) {
  Parsed p = Parse(url);
  return p.ok && (!p.user.empty() || !p.password.empty());
}

std::string Url::Normalized(std::string_view url) {
  Parsed p = Parse(url);
  return p.ok ? p.full : std::string();
}

std::string Url::ForLog(std::string_view url) {
  Parsed p = Parse(url);
  // Without parts to tell apart, a query or password could not be left out, so nothing of the
  // address is shown.
  if (!p.ok) return "<malformed address>";
  std::string out = p.scheme + "://" + p.host;
  if (!p.port.empty()) out += ":" + p.port;
  return out + (p.path.empty() ? "/" : p.path);
}

}  // namespace eng
