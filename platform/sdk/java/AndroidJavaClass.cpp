/*
 * Maps class names to tables of callbacks and runs them by name, throwing with Java's exception
 * names when a lookup fails.
 */
#include "platform/sdk/java/AndroidJavaClass.h"

namespace eng::sdk {
namespace {
std::map<std::string, AndroidJavaClass::Methods>& R() {
  // Built on first use, so static initialisers in other files can register in any order.
  static std::map<std::string, AndroidJavaClass::Methods> r;
  return r;
}
}  // namespace

AndroidJavaClass::AndroidJavaClass(const std::string& className) : name_(className) {
  if (!Has(className)) throw JavaException("java.lang.ClassNotFoundException: " + className);
}

void AndroidJavaClass::CallStatic(const std::string& method) const {
  // Looked up again because the class may have been unregistered since construction.
  auto c = R().find(name_);
  if (c == R().end()) throw JavaException("java.lang.ClassNotFoundException: " + name_);
  auto m = c->second.find(method);
  if (m == c->second.end()) throw JavaException("java.lang.NoSuchMethodError: " + name_ + "." + method);
  if (m->second) m->second();
}

// Replaces the whole method table of a class already registered.
void AndroidJavaClass::Register(const std::string& className, Methods methods) { R()[className] = std::move(methods); }
void AndroidJavaClass::Unregister(const std::string& className) { R().erase(className); }
bool AndroidJavaClass::Has(const std::string& className) { return R().count(className) > 0; }

}  // namespace eng::sdk
