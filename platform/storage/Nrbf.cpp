/*
 * Writes and reads one flat class object in the .NET binary serialization format (NRBF): a header,
 * a library record, a class record with primitive and string members, and an end marker.
 * WriteClass checks the whole record first and then lets Writer append bytes, which reports no
 * failures of its own. ReadClass runs a Reader over the input, keeps the libraries, strings and
 * object ids met so far, and hands class records to ReadClassRecord. Reader holds the first error
 * with its offset; false is passed upwards until ReadClass turns it into an Unexpected.
 */
#include "platform/storage/Nrbf.h"

#include <bit>
#include <cstring>
#include <map>
#include <set>

namespace eng {
namespace {

// [SECTION] format constants

enum Record : uint8_t {
  kSerializationHeader = 0,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
};

enum BinaryType : uint8_t {
  kBtPrimitive = 0,
  kBtString = 1,
  kBtObject = 2,
  kBtSystemClass = 3,
  kBtClass = 4,
  kBtObjectArray = 5,
  kBtStringArray = 6,
  kBtPrimitiveArray = 7,
};

// Ids used by the writer: the class object is 1, its library 2, and strings count on from 3. The
// reader takes the root id from the header instead.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

// Wire code of each primitive member kind; String has none (it is a binary type of its own).
constexpr uint8_t kPrimitiveCode[] = {1, 2, 10, 7, 14, 8, 15, 9, 16, 11, 6};

// The position in the table is the Type value, so code 8, at index 5, gives the Type that TypeName
// calls Int32. A code outside the table gives nullopt.
std::optional<Nrbf::Type> TypeOfPrimitiveCode(uint8_t code) {
  for (size_t i = 0; i < std::size(kPrimitiveCode); ++i)
    if (kPrimitiveCode[i] == code) return static_cast<Nrbf::Type>(i);
  return std::nullopt;
}

// Decodes each sequence to its code point and refuses it if the lead byte, a continuation byte or
// the resulting value is out of range. E2 82 AC, for example, builds 2, then 0x82, then 0x20AC,
// and passes.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    // C0 and C1 could only start overlong two-byte forms, so the range begins at C2.
    if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
    else return false;
    // The last continuation byte is at i + extra and must lie inside the string.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// [SECTION] writer

class Writer {
 public:
  std::vector<uint8_t> out;

  void U8(uint8_t v) { out.push_back(v); }
  template <class T>
  void Le(T v) {
    using U = std::make_unsigned_t<T>;
    // The unsigned type keeps the shifts free of sign extension. The low byte goes first, so 258
    // as an int32 becomes 02 01 00 00.
    U u = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void I32(int32_t v) { Le(v); }
  void String(std::string_view s) {
    // 7-bit variable-length byte count, low groups first.
    auto n = static_cast<uint32_t>(s.size());
    // A length of 300 leaves 0x2C in the low group and 2 above it, giving AC 02. The body runs at
    // least once, so an empty string still gets its 00 byte.
    do {
      uint8_t b = n & 0x7F;
      n >>= 7;
      U8(n ? b | 0x80 : b);
    } while (n);
    out.insert(out.end(), s.begin(), s.end());
  }
  void Primitive(const Nrbf::Value& v) {
    std::visit(
        [this](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // bool comes first because it also counts as an integral type and make_unsigned does not
          // accept it. A string matches no branch and writes nothing; WriteClass handles strings
          // before it would call this.
          if constexpr (std::is_same_v<T, bool>) U8(x ? 1 : 0);
          else if constexpr (std::is_same_v<T, float>) Le(std::bit_cast<uint32_t>(x));
          else if constexpr (std::is_same_v<T, double>) Le(std::bit_cast<uint64_t>(x));
          else if constexpr (std::is_integral_v<T>) Le(x);
        },
        v);
  }
};

// [SECTION] reader

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}

  size_t pos() const { return pos_; }
  size_t left() const { return b_.size() - pos_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  // Records the first failure only; later reads then fail at once.
  bool Fail(const std::string& what, size_t at) {
    if (error_.empty()) error_ = what + " at offset " + std::to_string(at);
    return false;
  }
  bool Fail(const std::string& what) { return Fail(what, pos_); }

  bool Need(size_t n, const char* what) {
    // After a failure each further read returns false here, so callers can chain reads with || and
    // still report the first error.
    if (failed()) return false;
    if (left() < n) return Fail(std::string("message truncated in ") + what);
    return true;
  }
  bool U8(uint8_t& v, const char* what) {
    if (!Need(1, what)) return false;
    v = b_[pos_++];
    return true;
  }
  template <class T>
  bool Le(T& v, const char* what) {
    if (!Need(sizeof(T), what)) return false;
    std::make_unsigned_t<T> u = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
      u |= static_cast<std::make_unsigned_t<T>>(static_cast<std::make_unsigned_t<T>>(b_[pos_ + i])
                                                << (8 * i));
    pos_ += sizeof(T);
    v = static_cast<T>(u);
    return true;
  }
  bool I32(int32_t& v, const char* what) { return Le(v, what); }

  // A length-prefixed UTF-8 string.
  bool String(std::string& s, const char* what) {
    size_t start = pos_;
    uint32_t n = 0;
    // Four groups of seven bits give 28 bits and the fifth adds three more, so the largest length
    // is 0x7FFFFFFF. The test on the fifth byte also stops a prefix that goes on past it.
    for (int i = 0;; ++i) {
      uint8_t b;
      if (!U8(b, what)) return false;
      if (i == 4 && b > 0x07)  // the fifth group may only hold the top bits of a 31-bit count
        return Fail(std::string("string length out of range in ") + what, start);
      n |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) break;
      if (i == 4) return Fail(std::string("string length out of range in ") + what, start);
    }
    // Compared before assign, so a false length cannot make the string allocate for it or read
    // past the input.
    if (n > left())
      return Fail(std::string("message truncated in ") + what + ": a string of " +
                      std::to_string(n) + " bytes runs past the end", start);
    s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    if (!ValidUtf8(s)) return Fail(std::string("string is not valid UTF-8 in ") + what, start);
    return true;
  }

  bool Primitive(Nrbf::Type t, Nrbf::Value& v, const char* what) {
    switch (t) {
      case Nrbf::Type::Boolean: {
        size_t at = pos_;
        uint8_t b;
        if (!U8(b, what)) return false;
        if (b > 1) return Fail(std::string("boolean value ") + std::to_string(b) + " in " + what, at);
        v = b == 1;
        return true;
      }
      case Nrbf::Type::Byte: return Put<uint8_t>(v, what);
      case Nrbf::Type::SByte: return Put<int8_t>(v, what);
      case Nrbf::Type::Int16: return Put<int16_t>(v, what);
      case Nrbf::Type::UInt16: return Put<uint16_t>(v, what);
      case Nrbf::Type::Int32: return Put<int32_t>(v, what);
      case Nrbf::Type::UInt32: return Put<uint32_t>(v, what);
      case Nrbf::Type::Int64: return Put<int64_t>(v, what);
      case Nrbf::Type::UInt64: return Put<uint64_t>(v, what);
      case Nrbf::Type::Single: {
        uint32_t u;
        if (!Le(u, what)) return false;
        v = std::bit_cast<float>(u);
        return true;
      }
      case Nrbf::Type::Double: {
        uint64_t u;
        if (!Le(u, what)) return false;
        v = std::bit_cast<double>(u);
        return true;
      }
      case Nrbf::Type::String: break;
    }
    return Fail("internal: string read as a primitive");
  }

 private:
  // Reading into a T first makes the variant take exactly that alternative, so the member keeps
  // the width and sign given in the message.
  template <class T>
  bool Put(Nrbf::Value& v, const char* what) {
    T x;
    if (!Le(x, what)) return false;
    v = x;
    return true;
  }

  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  std::string error_;
};

const char* BinaryTypeName(uint8_t bt) {
  switch (bt) {
    case kBtObject: return "Object";
    case kBtSystemClass: return "SystemClass";
    case kBtClass: return "Class";
    case kBtObjectArray: return "ObjectArray";
    case kBtStringArray: return "StringArray";
    case kBtPrimitiveArray: return "PrimitiveArray";
    default: return "unknown";
  }
}

struct ParsedMember {
  std::string name;
  uint8_t binaryType = 0;
  std::optional<Nrbf::Type> type;  // set for supported members
};

// Reads one ClassWithMembersAndTypes record after its record-type byte. `strings` holds the
// string objects met so far, by id, for member references; `ids` every object id in use.
bool ReadClassRecord(Reader& r, const std::map<int32_t, std::string>& libraries,
                     std::map<int32_t, std::string>& strings, std::set<int32_t>& ids,
                     int32_t& objectId, Nrbf::ClassRecord& out) {
  size_t at = r.pos();
  if (!r.I32(objectId, "class object id")) return false;
  // Libraries, classes and strings share one id space, so insert fails if any of them already has
  // this id.
  if (objectId == 0 || !ids.insert(objectId).second)
    return r.Fail("object id " + std::to_string(objectId) + " is zero or used twice", at);
  if (!r.String(out.className, "class name")) return false;
  if (out.className.empty()) return r.Fail("empty class name", at);

  at = r.pos();
  int32_t count;
  if (!r.I32(count, "member count")) return false;
  // Each member takes at least a name length and a binary type byte.
  if (count < 0 || count > Nrbf::kMaxMembers)
    return r.Fail("member count " + std::to_string(count) + " out of range", at);
  // Checked before the vector is sized, so a short message cannot claim a long list: 100 members
  // need at least 200 more bytes.
  if (static_cast<size_t>(count) * 2 > r.left())
    return r.Fail("message truncated in member list: " + std::to_string(count) +
                      " members cannot fit in " + std::to_string(r.left()) + " bytes", at);

  // The record stores its lists one after the other: all names, all binary types, the extra type
  // details, the library id, then all values. The loops have to follow that order.
  std::vector<ParsedMember> members(static_cast<size_t>(count));
  std::set<std::string, std::less<>> names;
  for (auto& m : members) {
    at = r.pos();
    if (!r.String(m.name, "member name")) return false;
    if (m.name.empty() || !names.insert(m.name).second)
      return r.Fail("member name \"" + m.name + "\" is empty or used twice", at);
  }
  for (auto& m : members)
    if (!r.U8(m.binaryType, "member binary types")) return false;

  // Additional type information, one entry per member whose binary type carries one.
  for (auto& m : members) {
    at = r.pos();
    // Details of unsupported kinds are read too, so that the reader stays in step up to the
    // library id; their type stays empty and the check further down refuses them by name.
    switch (m.binaryType) {
      case kBtPrimitive: {
        uint8_t code;
        if (!r.U8(code, "member primitive type")) return false;
        m.type = TypeOfPrimitiveCode(code);
        if (!m.type)
          return r.Fail("member \"" + m.name + "\" has unsupported primitive type " +
                            std::to_string(code), at);
        break;
      }
      case kBtString: m.type = Nrbf::Type::String; break;
      case kBtObject:
      case kBtObjectArray:
      case kBtStringArray: break;
      case kBtSystemClass: {
        std::string cls;
        if (!r.String(cls, "member class name")) return false;
        break;
      }
      case kBtClass: {
        std::string cls;
        int32_t lib;
        if (!r.String(cls, "member class name") || !r.I32(lib, "member library id")) return false;
        break;
      }
      case kBtPrimitiveArray: {
        uint8_t code;
        if (!r.U8(code, "member array type")) return false;
        break;
      }
      default:
        return r.Fail("member \"" + m.name + "\" has unknown binary type " +
                          std::to_string(m.binaryType), at);
    }
  }

  at = r.pos();
  int32_t libraryId;
  if (!r.I32(libraryId, "class library id")) return false;
  auto lib = libraries.find(libraryId);
  if (lib == libraries.end())
    return r.Fail("class refers to unknown library " + std::to_string(libraryId), at);
  out.libraryName = lib->second;

  // Nested objects and arrays are outside the subset; say which member needs one.
  for (auto& m : members)
    if (!m.type)
      return r.Fail("member \"" + m.name + "\" of class " + out.className + " is of kind " +
                        BinaryTypeName(m.binaryType) + ", which is not supported", at);

  out.members.reserve(members.size());
  for (auto& m : members) {
    // Primitive values carry no tag of their own, so the types read above decide how many bytes
    // each one takes.
    Nrbf::Member mem{m.name, {}};
    if (*m.type != Nrbf::Type::String) {
      if (!r.Primitive(*m.type, mem.value, "member value")) return false;
      out.members.push_back(std::move(mem));
      continue;
    }
    at = r.pos();
    uint8_t rec;
    if (!r.U8(rec, "string member")) return false;
    if (rec == kObjectNull) {
      // A null string is kept apart from an empty one.
      mem.value = std::optional<std::string>();
    } else if (rec == kBinaryObjectString) {
      int32_t id;
      std::string text;
      size_t idAt = r.pos();
      if (!r.I32(id, "string object id") || !r.String(text, "string value")) return false;
      if (id == 0 || !ids.insert(id).second)
        return r.Fail("object id " + std::to_string(id) + " is zero or used twice", idAt);
      // Copied before text is moved away, so that later references find it.
      strings[id] = text;
      mem.value = std::optional<std::string>(std::move(text));
    } else if (rec == kMemberReference) {
      int32_t id;
      if (!r.I32(id, "member reference")) return false;
      // Only strings read before this point can be found, so a reference to a later object is an
      // error.
      auto s = strings.find(id);
      if (s == strings.end())
        return r.Fail("member \"" + m.name + "\" refers to object " + std::to_string(id) +
                          ", which is not an earlier string", at);
      mem.value = std::optional<std::string>(s->second);
    } else {
      return r.Fail("string member \"" + m.name + "\" holds record type " + std::to_string(rec),
                    at);
    }
    out.members.push_back(std::move(mem));
  }
  return true;
}

}  // namespace

// [SECTION] public

Nrbf::ClassRecord& Nrbf::ClassRecord::Add(std::string name, Value value) {
  members.push_back({std::move(name), std::move(value)});
  return *this;
}

// Scans in order and gives the first match. The pointer lasts only until members changes.
const Nrbf::Member* Nrbf::ClassRecord::Find(std::string_view name) const {
  for (auto& m : members)
    if (m.name == name) return &m;
  return nullptr;
}

std::optional<std::string> Nrbf::ClassRecord::GetString(std::string_view name) const {
  // A null string and a lookup that gives nothing both come out as nullopt; use Find to tell them
  // apart.
  auto v = Get<std::optional<std::string>>(name);
  return v ? *v : std::nullopt;
}

std::string Nrbf::LibraryDisplayName(std::string_view name) {
  return std::string(name) + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
}

const char* Nrbf::TypeName(Type t) {
  // Indexed by Type, so the order has to match the enumeration; kPrimitiveCode follows the same
  // order without String.
  static const char* const names[] = {"Boolean", "Byte",   "SByte",  "Int16",
                                      "UInt16",  "Int32",  "UInt32", "Int64",
                                      "UInt64",  "Single", "Double", "String"};
  auto i = static_cast<size_t>(t);
  return i < std::size(names) ? names[i] : "unknown";
}

// Refuses what ReadClass would refuse as well: empty or repeated names, too many members and
// lengths over 31 bits. All checks come before the first byte, so a failure leaves no partial
// output.
Expected<std::vector<uint8_t>> Nrbf::WriteClass(const ClassRecord& rec) {
  constexpr size_t kMaxString = 0x7FFFFFFF;
  if (rec.className.empty()) return Unexpected("NRBF write: empty class name");
  if (rec.libraryName.empty()) return Unexpected("NRBF write: empty library name");
  if (rec.className.size() > kMaxString || rec.libraryName.size() > kMaxString)
    return Unexpected("NRBF write: name too long");
  if (rec.members.size() > static_cast<size_t>(kMaxMembers))
    return Unexpected("NRBF write: more than " + std::to_string(kMaxMembers) + " members");
  std::set<std::string_view> names;
  for (auto& m : rec.members) {
    if (m.name.empty() || !names.insert(m.name).second)
      return Unexpected("NRBF write: member name \"" + m.name + "\" is empty or used twice");
    if (m.name.size() > kMaxString) return Unexpected("NRBF write: member name too long");
    if (auto* s = std::get_if<std::optional<std::string>>(&m.value); s && *s && (*s)->size() > kMaxString)
      return Unexpected("NRBF write: string member \"" + m.name + "\" too long");
  }

  Writer w;
  w.U8(kSerializationHeader);
  w.I32(kRootId);
  w.I32(-1);  // header id
  w.I32(1);   // major version
  w.I32(0);   // minor version

  // The library goes before the class because the reader looks up its id while it reads the class
  // record.
  w.U8(kBinaryLibrary);
  w.I32(kLibraryId);
  w.String(rec.libraryName);

  w.U8(kClassWithMembersAndTypes);
  w.I32(kRootId);
  w.String(rec.className);
  w.I32(static_cast<int32_t>(rec.members.size()));
  for (auto& m : rec.members) w.String(m.name);
  for (auto& m : rec.members) w.U8(m.type() == Type::String ? kBtString : kBtPrimitive);
  // Strings have no type detail, so this list can be shorter than the member list: an int32, a
  // string and a bool give two codes.
  for (auto& m : rec.members)
    if (m.type() != Type::String) w.U8(kPrimitiveCode[static_cast<size_t>(m.type())]);
  w.I32(kLibraryId);

  // Null strings use up no id: with "a", null and "b" the ids are 3 and 4.
  int32_t nextId = kLibraryId + 1;
  for (auto& m : rec.members) {
    if (m.type() != Type::String) {
      w.Primitive(m.value);
      continue;
    }
    auto& s = std::get<std::optional<std::string>>(m.value);
    if (!s) {
      w.U8(kObjectNull);
      continue;
    }
    // Equal strings are written in full each time, with separate ids; the writer produces no
    // member references, though the reader accepts them.
    w.U8(kBinaryObjectString);
    w.I32(nextId++);
    w.String(*s);
  }
  w.U8(kMessageEnd);
  // The explicit move is needed because w.out is a member, which return would otherwise copy.
  return std::move(w.out);
}

// Accepts library records, then one root class, then the end marker, and nothing after it. The
// result is handed over only when the whole message has been read, so a caller gets no partly
// filled record.
Expected<Nrbf::ClassRecord> Nrbf::ReadClass(std::span<const uint8_t> bytes,
                                            std::string_view expectedClassName) {
  Reader r(bytes);
  auto failure = [&r]() { return Unexpected("bad NRBF message: " + r.error()); };

  uint8_t rec;
  if (!r.U8(rec, "header")) return failure();
  if (rec != kSerializationHeader) {
    r.Fail("first record is type " + std::to_string(rec) + ", not a serialization header", 0);
    return failure();
  }
  int32_t rootId, headerId, major, minor;
  if (!r.I32(rootId, "header") || !r.I32(headerId, "header") || !r.I32(major, "header") ||
      !r.I32(minor, "header"))
    return failure();
  if (major != 1 || minor != 0) {
    // 9 is the offset of the major version: one type byte plus two four-byte ids.
    r.Fail("format version " + std::to_string(major) + "." + std::to_string(minor), 9);
    return failure();
  }

  std::map<int32_t, std::string> libraries;
  std::map<int32_t, std::string> strings;
  std::set<int32_t> ids;
  std::optional<ClassRecord> root;
  for (;;) {
    size_t at = r.pos();
    if (!r.U8(rec, "record type")) return failure();
    if (rec == kMessageEnd) break;
    // Once the root is read only the end marker may follow, so later libraries and second classes
    // are refused.
    if (root) {
      r.Fail("record type " + std::to_string(rec) + " after the root object", at);
      return failure();
    }
    if (rec == kBinaryLibrary) {
      int32_t id;
      std::string name;
      if (!r.I32(id, "library id") || !r.String(name, "library name")) return failure();
      if (id == 0 || !ids.insert(id).second) {
        // at + 1 skips the record type byte to the id; at + 5 below also skips the four-byte id to
        // the name.
        r.Fail("library id " + std::to_string(id) + " is zero or used twice", at + 1);
        return failure();
      }
      if (name.empty()) {
        r.Fail("empty library name", at + 5);
        return failure();
      }
      libraries[id] = std::move(name);
    } else if (rec == kClassWithMembersAndTypes) {
      ClassRecord cls;
      int32_t objectId;
      if (!ReadClassRecord(r, libraries, strings, ids, objectId, cls)) return failure();
      // Nested objects are outside the subset, so the one class record has to be the root that the
      // header names.
      if (objectId != rootId) {
        r.Fail("object " + std::to_string(objectId) + " is not the root object " +
                   std::to_string(rootId), at + 1);
        return failure();
      }
      root = std::move(cls);
    } else {
      r.Fail("unsupported record type " + std::to_string(rec), at);
      return failure();
    }
  }
  if (!root) {
    r.Fail("message ends before its root object", r.pos() - 1);
    return failure();
  }
  if (r.left() > 0) {
    r.Fail(std::to_string(r.left()) + " bytes after the message end");
    return failure();
  }
  // An empty expected name accepts whatever class was found. A mismatch is worded separately,
  // since the message itself was well formed.
  if (!expectedClassName.empty() && root->className != expectedClassName)
    return Unexpected("NRBF root object is a " + root->className + ", not a " +
                      std::string(expectedClassName));
  return std::move(*root);
}

}  // namespace eng
