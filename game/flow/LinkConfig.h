#pragma once
// The web addresses the menus open, from assets/config/links.json:
//
//   {"privacyPolicy": "https://...", "storePrefix": "https://play.google.com/store/apps/details?id=",
//    "packageName": "com.example.game"}
//
// The store page is storePrefix followed by the encoded package name. A missing or bad file, or
// a bad value, gets an error line and the built-in value serves.
#include <string>

class LinkConfig {
 public:
  static constexpr const char* kFile = "config/links.json";

  std::string privacyPolicy;
  std::string storePrefix;
  std::string packageName;

  // The configuration of the main asset folder (read again each time: links are rare).
  static LinkConfig Load();
  // The same from a file path (tests).
  static LinkConfig LoadFile(const std::string& fullPath);
  // The built-in values.
  static LinkConfig Defaults();

  // The game's own store page.
  std::string StorePage() const;

  // Opens the privacy-policy page; false when it could not be opened.
  static bool OpenPrivacyPolicy();
  // Opens the game's store page; false when it could not be opened.
  static bool OpenStorePage();
};
