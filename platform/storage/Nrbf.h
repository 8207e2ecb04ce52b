#pragma once
// Reader and writer for the .NET binary object format [MS-NRBF], limited to what a saved record
// needs: one message whose root is a class object with primitive and string members.
//
//   Nrbf::ClassRecord r{"GameData", Nrbf::LibraryDisplayName("MyLib"), {}};
//   r.Add("Cash", 100.0f).Add("selectedLanguageIndex", int32_t{1});
//   Expected<std::vector<uint8_t>> bytes = Nrbf::WriteClass(r);
//   Expected<Nrbf::ClassRecord> back = Nrbf::ReadClass(*bytes, "GameData");
//   float cash = back->Get<float>("Cash").value_or(0);
//
// The reader treats its input as hostile: every length, count, id and bound is checked and any
// record outside that subset is a clear error, never a crash. It does no logging.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/storage/Expected.h"

namespace eng {

class Nrbf {
 public:
  // Member kinds, in the order of Value's alternatives.
  enum class Type : uint8_t {
    Boolean, Byte, SByte, Int16, UInt16, Int32, UInt32, Int64, UInt64, Single, Double, String
  };
  // A member's value; a String member holds nullopt for a null reference.
  using Value = std::variant<bool, uint8_t, int8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t,
                             uint64_t, float, double, std::optional<std::string>>;

  struct Member {
    std::string name;
    Value value;
    // The member's kind, from the value it holds.
    Type type() const { return static_cast<Type>(value.index()); }
    bool operator==(const Member&) const = default;
  };

  struct ClassRecord {
    std::string className;    // full class name, e.g. "GameData"
    std::string libraryName;  // display name of the code library defining the class
    std::vector<Member> members;

    // Appends a member; answers *this for chaining.
    ClassRecord& Add(std::string name, Value value);
    // The member called `name`, or nullptr.
    const Member* Find(std::string_view name) const;
    // The value of member `name` when it exists and holds exactly a T.
    template <class T>
    std::optional<T> Get(std::string_view name) const {
      const Member* m = Find(name);
      if (!m) return std::nullopt;
      if (const T* v = std::get_if<T>(&m->value)) return *v;
      return std::nullopt;
    }
    // The text of string member `name` (nullopt when missing, not a string, or null).
    std::optional<std::string> GetString(std::string_view name) const;
    bool operator==(const ClassRecord&) const = default;
  };

  // Upper bound on members per class the reader accepts.
  static constexpr int32_t kMaxMembers = 4096;

  // One complete message (header, library, class object, message end) holding `record`.
  static Expected<std::vector<uint8_t>> WriteClass(const ClassRecord& record);
  // Parses one complete message whose root object is a class named `expectedClassName` (any
  // name when empty); the library name may be anything. Trailing bytes are an error.
  static Expected<ClassRecord> ReadClass(std::span<const uint8_t> bytes,
                                         std::string_view expectedClassName);
  // "<name>, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
  static std::string LibraryDisplayName(std::string_view name);
  // The format's name of a member kind ("Int32", "Single", "String", ...).
  static const char* TypeName(Type t);
};

}  // namespace eng
