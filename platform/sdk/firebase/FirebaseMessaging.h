#pragma once
// The Firebase Cloud Messaging stand-in. A registration token and messages are raised by the
// command line (--push-token, --push-message) or the scenario runner, and delivered to the
// subscribed handlers on a worker thread, as the real SDK does. A raise with no handler
// subscribed waits for the first one.
#include <functional>
#include <map>
#include <string>

namespace eng::sdk {

struct TokenReceivedEventArgs {
  std::string Token;
};
struct FirebaseMessage {
  std::string From;
  std::string MessageId;
  std::map<std::string, std::string> Data;
};
struct MessageReceivedEventArgs {
  FirebaseMessage Message;
};

class FirebaseMessaging {
 public:
  using TokenHandler = std::function<void(const void* sender, const TokenReceivedEventArgs&)>;
  using MessageHandler = std::function<void(const void* sender, const MessageReceivedEventArgs&)>;

  // Subscriptions (any thread); the id removes it again.
  static int AddTokenReceived(TokenHandler fn);
  static int AddMessageReceived(MessageHandler fn);
  static void Remove(int id);
  // Raises a token or a message on a worker thread.
  static void RaiseToken(const std::string& token);
  static void RaiseMessage(const std::string& from, const std::string& messageId = "");
  // Drops every subscription and waiting raise (tests).
  static void Reset();
};

}  // namespace eng::sdk
