#pragma once
// The Java bridge's stand-in: a registry of named native classes with static methods taking no
// arguments, reached the way game code reaches the app's Java side. A missing class or method
// throws JavaException, as the bridge call fails on a phone.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace eng::sdk {

class JavaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AndroidJavaClass {
 public:
  using Methods = std::map<std::string, std::function<void()>>;

  // Looks the class up; throws JavaException when it is not registered.
  explicit AndroidJavaClass(const std::string& className);
  // Calls a static method; throws JavaException when the class has none of that name.
  void CallStatic(const std::string& method) const;

  // The registry (native classes add themselves at start-up; tests may remove one).
  static void Register(const std::string& className, Methods methods);
  static void Unregister(const std::string& className);
  static bool Has(const std::string& className);

 private:
  std::string name_;
};

}  // namespace eng::sdk
