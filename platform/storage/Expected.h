#pragma once
// A value or an error text: how storage, parsers and the network report failures without throwing.
//
//   Expected<Bytes> r = AtomicFile::ReadAll(path);
//   if (!r) Log::Error(r.error());
//   else Use(*r);
#include <string>
#include <utility>
#include <variant>

namespace eng {

// An error text, made with Unexpected("...") so that it converts into any Expected<T>.
struct Unexpected {
  std::string text;
  explicit Unexpected(std::string t) : text(std::move(t)) {}
};

template <class T>
class Expected {
 public:
  Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Expected(Unexpected e) : v_(std::in_place_index<1>, std::move(e.text)) {}

  // True when a value is held.
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // The value; only when ok().
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The value, or `fallback` when this holds an error.
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }
  // The error text; empty when ok().
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(v_);
  }

 private:
  std::variant<T, std::string> v_;
};

// Success or an error text, for operations that produce nothing.
template <>
class Expected<void> {
 public:
  Expected() = default;
  Expected(Unexpected e) : error_(std::move(e.text)), ok_(false) {}
  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool ok_ = true;
};

using Status = Expected<void>;

}  // namespace eng
