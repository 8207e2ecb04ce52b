/*
 * Checks how Url escapes, assembles, classifies and shortens addresses for the log, comparing each
 * result with a literal; the tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/net/Url.h"

namespace {

using eng::Url;

TEST(UrlTest, QueryValuesAreEncoded) {
  EXPECT_EQ(Url::Encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(Url::Encode("a b&c=d/?#%+"), "a%20b%26c%3Dd%2F%3F%23%25%2B");
  EXPECT_EQ(Url::Encode("é"), "%C3%A9");
  // The explicit length keeps the NUL byte; from the bare literal the string would end before it
  // and be empty.
  EXPECT_EQ(Url::Encode(std::string("\0\n", 2)), "%00%0A");

  // The rows cover the joining rules: "?" starts a query, "&" extends one, a bare "?" gets
  // neither, and a fragment stays last.
  struct Case {
    const char* base;
    Url::Query query;
    const char* want;
  } cases[] = {
      {"https://h/p", {{"k", "v w"}}, "https://h/p?k=v%20w"},
      {"https://h/p?a=1", {{"b", "2"}, {"c", "&"}}, "https://h/p?a=1&b=2&c=%26"},
      {"https://h/p?", {{"b", "2"}}, "https://h/p?b=2"},
      {"https://h/p#frag", {{"k", "v"}}, "https://h/p?k=v#frag"},
      {"https://h/p", {}, "https://h/p"},
      {"https://h/p", {{"a&b", "x"}}, "https://h/p?a%26b=x"},
  };
  for (auto& c : cases) EXPECT_EQ(Url::WithQuery(c.base, c.query), c.want) << c.base;

  EXPECT_EQ(Url::WithPathSegment("http://h/base", "1.2.3.4"), "http://h/base/1.2.3.4");
  // The segment's own slash becomes %2F, so "../" cannot step up a level, and the base's trailing
  // slash is not doubled.
  EXPECT_EQ(Url::WithPathSegment("http://h/base/", "../x y"), "http://h/base/..%2Fx%20y");
}

TEST(UrlTest, SchemesAreChecked) {
  for (const char* ok : {"http://h/", "https://h", "HTTPS://H/p?q=1", "http://127.0.0.1:8080/x"})
    EXPECT_TRUE(Url::IsHttp(ok)) << ok;
  for (const char* bad : {"ftp://h/", "file:///etc/passwd", "h/p", "", "http://", "javascript:1",
                          "market://details?id=x"})
    EXPECT_FALSE(Url::IsHttp(bad)) << bad;
  EXPECT_EQ(Url::Scheme("HTTPS://h"), "https");
  EXPECT_EQ(Url::Scheme("market://details?id=x"), "market");
}

TEST(UrlTest, LogFormDropsQueryAndCredentials) {
  EXPECT_EQ(Url::ForLog("https://user:pw@api.example.com:8443/v1/ads?key=SECRET#top"),
            "https://api.example.com:8443/v1/ads");
  EXPECT_EQ(Url::ForLog("http://h?key=SECRET"), "http://h/");
  // Unparsable text is replaced whole, so its key cannot reach the log.
  EXPECT_EQ(Url::ForLog("::: nonsense ?key=SECRET"), "<malformed address>");
}

}  // namespace
