/*
 * Holds one entry per network in function-local storage, pairing the interface pointer with a
 * handle to the component that owns it, so a lookup can tell a destroyed adapter from a live one.
 */
#include "ads/mediation/AdNetworks.h"

#include "platform/core/Object.h"

namespace {

struct Entry {
  eng::Ref<eng::Component> owner;
  IAdNetwork* network = nullptr;
};

Entry& Slot(AdNetwork which) {
  static Entry entries[2];
  return entries[which == AdNetwork::AppLovin ? 0 : 1];
}

}  // namespace

void AdNetworks::Register(AdNetwork which, eng::Component* owner, IAdNetwork* network) {
  Entry& e = Slot(which);
  e.owner = owner;
  e.network = network;
}

void AdNetworks::Unregister(AdNetwork which, IAdNetwork* network) {
  Entry& e = Slot(which);
  // A late call from an adapter that was already replaced compares unequal here and leaves its
  // successor registered.
  if (e.network == network) e = Entry{};
}

IAdNetwork* AdNetworks::Get(AdNetwork which) {
  Entry& e = Slot(which);
  if (!e.network || !e.owner) return nullptr;
  return e.network;
}

const char* AdNetworks::Name(AdNetwork which) {
  return which == AdNetwork::AppLovin ? "AppLovin" : "LevelPlay";
}

void AdNetworks::Clear() {
  Slot(AdNetwork::AppLovin) = Entry{};
  Slot(AdNetwork::LevelPlay) = Entry{};
}
