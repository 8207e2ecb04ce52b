/*
 * Keeps the push subscriptions and the raises nobody has heard yet in one process-wide state
 * behind a mutex. A raise is parked while its kind has no handler; otherwise a worker job takes a
 * snapshot of the handlers and calls them with the lock released. The first subscription of a kind
 * empties that kind's parking list into such a job, so handlers run from worker jobs and not
 * inside the raising or subscribing call.
 */
#include "platform/sdk/firebase/FirebaseMessaging.h"

#include <mutex>
#include <vector>

#include "platform/sdk/Workers.h"

namespace eng::sdk {
namespace {

struct State {
  std::mutex mu;
  int nextId = 1;
  std::map<int, FirebaseMessaging::TokenHandler> tokens;
  // Tokens and messages draw ids from the same counter, so an id sits in at most one of the two
  // maps and Remove can erase it from both.
  std::map<int, FirebaseMessaging::MessageHandler> messages;
  std::vector<std::string> waitingTokens;
  std::vector<FirebaseMessage> waitingMessages;
};
State& S() {
  // Never deleted, so a worker still delivering during process exit finds a live mutex.
  static State* s = new State();
  return *s;
}

void DeliverTokens(std::vector<std::string> tokens) {
  std::vector<FirebaseMessaging::TokenHandler> hs;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    // Handlers are copied and called after unlocking: one that subscribes or removes itself would
    // otherwise lock the mutex a second time and hang.
    for (auto& [id, h] : S().tokens) hs.push_back(h);
  }
  for (auto& t : tokens)
    for (auto& h : hs) h(nullptr, TokenReceivedEventArgs{t});
}

void DeliverMessages(std::vector<FirebaseMessage> msgs) {
  std::vector<FirebaseMessaging::MessageHandler> hs;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    for (auto& [id, h] : S().messages) hs.push_back(h);
  }
  for (auto& m : msgs)
    for (auto& h : hs) h(nullptr, MessageReceivedEventArgs{m});
}

}  // namespace

int FirebaseMessaging::AddTokenReceived(TokenHandler fn) {
  std::vector<std::string> waiting;
  int id;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    id = S().nextId++;
    S().tokens[id] = std::move(fn);
    // The swap happens under the lock that adds the handler, so a concurrent raise either is in
    // this list or sees the handler.
    waiting.swap(S().waitingTokens);
  }
  if (!waiting.empty()) Workers::Run([w = std::move(waiting)] { DeliverTokens(w); });
  return id;
}

int FirebaseMessaging::AddMessageReceived(MessageHandler fn) {
  std::vector<FirebaseMessage> waiting;
  int id;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    id = S().nextId++;
    S().messages[id] = std::move(fn);
    waiting.swap(S().waitingMessages);
  }
  if (!waiting.empty()) Workers::Run([w = std::move(waiting)] { DeliverMessages(w); });
  return id;
}

void FirebaseMessaging::Remove(int id) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().tokens.erase(id);
  S().messages.erase(id);
}

void FirebaseMessaging::RaiseToken(const std::string& token) {
  {
    std::lock_guard<std::mutex> lock(S().mu);
    if (S().tokens.empty()) {
      S().waitingTokens.push_back(token);
      return;
    }
  }
  Workers::Run([token] { DeliverTokens({token}); });
}

void FirebaseMessaging::RaiseMessage(const std::string& from, const std::string& messageId) {
  FirebaseMessage m{from, messageId, {}};
  {
    std::lock_guard<std::mutex> lock(S().mu);
    if (S().messages.empty()) {
      S().waitingMessages.push_back(m);
      return;
    }
  }
  Workers::Run([m] { DeliverMessages({m}); });
}

void FirebaseMessaging::Reset() {
  // nextId keeps counting, so an id from before the reset cannot remove a later subscription.
  std::lock_guard<std::mutex> lock(S().mu);
  S().tokens.clear();
  S().messages.clear();
  S().waitingTokens.clear();
  S().waitingMessages.clear();
}

}  // namespace eng::sdk
