/*
 * Pins down the binary format of the save record from both sides. GameData builds a record, Write
 * turns it into bytes, and these are compared with a layout spelled out by hand or read back with
 * ReadClass. Strings that refer to one another get a hand-built message, because the tests need
 * control over the object ids. The refusal tests cut or alter good bytes and look for a piece of
 * the error text, so rewording an error can break them. The fixed offsets used throughout are
 * those listed in ExpectedSaveRecord.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/storage/AtomicFile.h"
#include "platform/storage/Nrbf.h"

namespace {

using eng::Nrbf;
using Bytes = std::vector<uint8_t>;

const std::string kLibrary = Nrbf::LibraryDisplayName("Vostrel.Runtime");  // 70 bytes

// The order of the Add calls is the order in the message, which the offsets rely on: Cash at 146,
// the language at 150.
Nrbf::ClassRecord GameData(float cash, int32_t language) {
  Nrbf::ClassRecord r{"GameData", kLibrary, {}};
  r.Add("Cash", cash).Add("selectedLanguageIndex", language);
  return r;
}

// A refused record fails the test without stopping it, and the caller gets no bytes instead of
// reading an error as a value.
Bytes Write(const Nrbf::ClassRecord& r) {
  auto b = Nrbf::WriteClass(r);
  EXPECT_TRUE(b) << b.error();
  return b ? *b : Bytes{};
}

void Append(Bytes& b, std::initializer_list<int> v) {
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
}
void Append(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
// Writes the low byte first, whatever the byte order of the machine. The unsigned cast makes the
// shifts work on the plain bit pattern, so -1 becomes four FF bytes and 0x42C80000 becomes 00 00
// C8 42.
void AppendI32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// The save record byte by byte, as its layout table gives it.
Bytes ExpectedSaveRecord(uint32_t cashBits, int32_t language) {
  Bytes b;
  Append(b, {0x00});                                  // 0   serialization header
  AppendI32(b, 1);                                    // 1   root object id
  AppendI32(b, -1);                                   // 5   header id
  AppendI32(b, 1);                                    // 9   major version
  AppendI32(b, 0);                                    // 13  minor version
  Append(b, {0x0C});                                  // 17  binary library
  AppendI32(b, 2);                                    // 18  library id
  // A length below 128 fits in one byte. The offsets after the name hold only for these 70 bytes:
  // 23 + 70 = 93.
  Append(b, {70});                                    // 22  library name length
  Append(b, kLibrary);                                // 23  library name
  Append(b, {0x05});                                  // 93  class with members and types
  AppendI32(b, 1);                                    // 94  object id
  Append(b, {8});                                     // 98
  Append(b, "GameData");                              // 99
  AppendI32(b, 2);                                    // 107 member count
  Append(b, {4});                                     // 111
  Append(b, "Cash");                                  // 112
  Append(b, {21});                                    // 116
  Append(b, "selectedLanguageIndex");                 // 117
  // First one binary type for each member, both 0 for primitive, then one primitive type for each:
  // 0x0B for the float and 0x08 for the 32-bit integer.
  Append(b, {0x00, 0x00, 0x0B, 0x08});                // 138 binary and primitive types
  AppendI32(b, 2);                                    // 142 library id of the class
  AppendI32(b, static_cast<int32_t>(cashBits));       // 146 Cash
  AppendI32(b, language);                             // 150 selectedLanguageIndex
  Append(b, {0x0B});                                  // 154 message end
  return b;
}

TEST(NrbfTest, SaveRecordHasTheExactLayout) {
  ASSERT_EQ(kLibrary.size(), 70u);
  Bytes b = Write(GameData(0.0f, 0));
  ASSERT_EQ(b.size(), 155u);
  EXPECT_EQ(b, ExpectedSaveRecord(0, 0));

  // The same bytes as the stored fixture, which also seeds the fuzz target.
  auto fixture = eng::AtomicFile::ReadBytes(VOSTREL_FIXTURES "/storage/GameData_default.nrbf");
  ASSERT_TRUE(fixture) << fixture.error();
  EXPECT_EQ(b, *fixture);

  // Cash 100 and language 1 end with 00 00 C8 42, 01 00 00 00, 0B.
  Bytes hundred = Write(GameData(100.0f, 1));
  EXPECT_EQ(hundred, ExpectedSaveRecord(0x42C80000u, 1));
  // The last 9 bytes are two 4-byte values and the end marker, so they start at 155 - 9 = 146.
  EXPECT_EQ(Bytes(hundred.end() - 9, hundred.end()),
            (Bytes{0x00, 0x00, 0xC8, 0x42, 0x01, 0x00, 0x00, 0x00, 0x0B}));

  // Two coin presses from 0: 200 at offset 146.
  float cash = 0;
  // Each press goes through a full write and read: 0 becomes 100, then 200. As a float, 200 has
  // the bits 0x43480000, stored as 00 00 48 43.
  for (int press = 0; press < 2; ++press) {
    auto back = Nrbf::ReadClass(Write(GameData(cash, 0)), "GameData");
    ASSERT_TRUE(back) << back.error();
    cash = *back->Get<float>("Cash") + 100;
  }
  Bytes two = Write(GameData(cash, 0));
  EXPECT_EQ(Bytes(two.begin() + 146, two.begin() + 150), (Bytes{0x00, 0x00, 0x48, 0x43}));
}

TEST(NrbfTest, ReadsTheSaveRecordWithAnyLibraryName) {
  // The reader reports the library name but does not insist on one. The name of 200 bytes needs a
  // two-byte length, C8 01, so the fields after it move and cannot be found at fixed offsets.
  for (std::string lib : {kLibrary, Nrbf::LibraryDisplayName("Other"), std::string(200, 'L')}) {
    Nrbf::ClassRecord r = GameData(12.5f, 3);
    r.libraryName = lib;
    auto back = Nrbf::ReadClass(Write(r), "GameData");
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, r);
    EXPECT_EQ(back->Get<float>("Cash"), 12.5f);
    EXPECT_EQ(back->Get<int32_t>("selectedLanguageIndex"), 3);
    EXPECT_EQ(back->Get<int32_t>("Cash"), std::nullopt);  // exact kind only
    EXPECT_EQ(back->Get<float>("Missing"), std::nullopt);
  }
}

TEST(NrbfTest, EveryMemberKindRoundTrips) {
  Nrbf::ClassRecord r{"Ns.AllKinds", kLibrary, {}};
  r.Add("b", true)
      .Add("u8", uint8_t{255})
      .Add("i8", int8_t{-128})
      .Add("i16", int16_t{-32768})
      .Add("u16", uint16_t{65535})
      .Add("i32", int32_t{-2147483647 - 1})
      .Add("u32", uint32_t{4294967295u})
      .Add("i64", int64_t{-9'000'000'000'000'000'000})
      .Add("u64", uint64_t{18'000'000'000'000'000'000u})
      .Add("f", -0.0f)
      .Add("d", 1e308)
      .Add("s", std::optional<std::string>("Ahoj, světe"))
      .Add("empty", std::optional<std::string>(""))
      .Add("long", std::optional<std::string>(std::string(300, 'z')))  // two-byte length
      .Add("null", std::optional<std::string>());
  auto back = Nrbf::ReadClass(Write(r), "");
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
  // Checks the kinds one by one, so that a small integer may not come back as a wider one with the
  // same value.
  for (size_t i = 0; i < r.members.size(); ++i)
    EXPECT_EQ(back->members[i].type(), r.members[i].type()) << Nrbf::TypeName(r.members[i].type());
  EXPECT_EQ(back->GetString("s"), "Ahoj, světe");
  EXPECT_EQ(back->GetString("null"), std::nullopt);
  // -0.0f equals 0.0f in a comparison, so the record check above cannot show a lost sign.
  EXPECT_TRUE(std::signbit(*back->Get<float>("f")));

  // Float bits come back untouched, NaN payloads included.
  Nrbf::ClassRecord nan{"N", kLibrary, {}};
  // NaN is unequal even to itself, so this value is compared by its bits. The pattern is a quiet
  // NaN.
  nan.Add("x", std::bit_cast<float>(0x7FC01234u));
  auto nanBack = Nrbf::ReadClass(Write(nan), "N");
  ASSERT_TRUE(nanBack);
  EXPECT_EQ(std::bit_cast<uint32_t>(*nanBack->Get<float>("x")), 0x7FC01234u);
}

// A message with string members built by hand: an inline string, a reference back to it, a null.
Bytes StringMessage(int32_t refTarget) {
  Bytes b;
  Append(b, {0x00});
  AppendI32(b, 1), AppendI32(b, -1), AppendI32(b, 1), AppendI32(b, 0);
  Append(b, {0x0C}), AppendI32(b, 2), Append(b, {3}), Append(b, "Lib");
  Append(b, {0x05}), AppendI32(b, 1), Append(b, {1}), Append(b, "S"), AppendI32(b, 3);
  Append(b, {1}), Append(b, "a"), Append(b, {1}), Append(b, "b"), Append(b, {1}), Append(b, "c");
  Append(b, {0x01, 0x01, 0x01});  // three string members, no additional info
  // The class names its library by id, which must match the 2 given to "Lib" above.
  AppendI32(b, 2);
  // The string gets object id 3, since 1 is the class and 2 the library. With refTarget 3 the
  // second member resolves to "hi"; with 7 nothing earlier matches.
  Append(b, {0x06}), AppendI32(b, 3), Append(b, {2}), Append(b, "hi");
  Append(b, {0x09}), AppendI32(b, refTarget);
  Append(b, {0x0A});
  Append(b, {0x0B});
  return b;
}

TEST(NrbfTest, StringMembersResolveReferencesAndNulls) {
  auto r = Nrbf::ReadClass(StringMessage(3), "S");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->libraryName, "Lib");
  EXPECT_EQ(r->GetString("a"), "hi");
  EXPECT_EQ(r->GetString("b"), "hi");
  // Find shows that the member exists, so the nullopt below means a null string and not an absent
  // member.
  ASSERT_NE(r->Find("c"), nullptr);
  EXPECT_EQ(r->Find("c")->type(), Nrbf::Type::String);
  EXPECT_EQ(r->GetString("c"), std::nullopt);

  auto dangling = Nrbf::ReadClass(StringMessage(7), "S");
  ASSERT_FALSE(dangling);
  EXPECT_NE(dangling.error().find("not an earlier string"), std::string::npos) << dangling.error();
}

TEST(NrbfTest, EveryTruncationIsAnError) {
  Bytes full = Write(GameData(1, 2));
  // Runs from no bytes at all to 154 of the 155. The longest prefix holds both values and lacks
  // only the end marker, and it must still be refused.
  for (size_t n = 0; n < full.size(); ++n) {
    auto r = Nrbf::ReadClass(std::span(full.data(), n), "GameData");
    ASSERT_FALSE(r) << n;
    EXPECT_NE(r.error().find("truncated"), std::string::npos) << n << ": " << r.error();
  }
}

// Damage applied to the default save record, and the error it must produce.
struct Damage {
  const char* what;
  std::function<void(Bytes&)> apply;
  // A part of the expected error text, not the whole of it.
  const char* error;
};

// Overwrites four bytes in place, in the same order as AppendI32. There is no bounds check, so at
// + 4 must not exceed the size.
void SetI32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST(NrbfTest, DamagedMessagesAreClearErrors) {
  // Offsets refer to the 155-byte default record. Where a change makes other bytes meaningless,
  // the case removes them too, so that the reader meets the intended fault first. For example,
  // length 0x7F claims 127 bytes while only 37 remain after offset 23 in a message cut to 60. The
  // nested object case drops byte 141, because only primitive members carry an extra type byte.
  const Damage cases[] = {
      {"not a header", [](Bytes& b) { b[0] = 0x01; }, "not a serialization header"},
      {"other version", [](Bytes& b) { SetI32(b, 9, 2); }, "format version 2.0"},
      {"length runs past end", [](Bytes& b) { b[22] = 0x7F; b.resize(60); }, "runs past the end"},
      {"length of six groups",
       [](Bytes& b) { b.resize(22); Append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}); },
       "length out of range"},
      {"length over 2^31",
       [](Bytes& b) { b.resize(22); Append(b, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}); },
       "length out of range"},
      {"library id zero", [](Bytes& b) { SetI32(b, 18, 0); }, "library id 0"},
      {"unknown record", [](Bytes& b) { b[93] = 0x07; }, "unsupported record type 7"},
      {"class name not UTF-8", [](Bytes& b) { b[99] = 0xC0; }, "not valid UTF-8"},
      {"negative member count", [](Bytes& b) { SetI32(b, 107, -1); }, "member count -1"},
      {"huge member count", [](Bytes& b) { SetI32(b, 107, 0x7FFFFFFF); }, "member count"},
      {"duplicate member", [](Bytes& b) { std::memcpy(&b[117], "Cash", 4); b[116] = 4;
                                          // "Cash" fills 117 to 120, so the other 17 bytes of the
                                          // old 21-byte name, 121 to 137, are removed and the type
                                          // bytes follow directly.
                                          b.erase(b.begin() + 121, b.begin() + 138); },
       "used twice"},
      {"unknown binary type", [](Bytes& b) { b[138] = 0x09; }, "unknown binary type 9"},
      {"nested object member", [](Bytes& b) { b[139] = 0x02; b.erase(b.begin() + 141); },
       "not supported"},
      {"char primitive", [](Bytes& b) { b[141] = 0x03; }, "unsupported primitive type 3"},
      {"unknown library", [](Bytes& b) { SetI32(b, 142, 5); }, "unknown library 5"},
      {"root id mismatch", [](Bytes& b) { SetI32(b, 1, 9); }, "not the root object 9"},
      {"object id reused", [](Bytes& b) { SetI32(b, 94, 2); }, "used twice"},
      {"no message end", [](Bytes& b) { b[154] = 0x0C; }, "after the root object"},
      {"trailing bytes", [](Bytes& b) { b.push_back(0); }, "1 bytes after the message end"},
      {"end before root", [](Bytes& b) { b.resize(93); b.push_back(0x0B); },
       "ends before its root object"},
  };
  Bytes good = Write(GameData(0, 0));
  // The undamaged record must read, or the failures below would prove nothing.
  ASSERT_TRUE(Nrbf::ReadClass(good, "GameData"));
  for (auto& c : cases) {
    // Each case starts from a fresh copy, so damage does not add up.
    Bytes b = good;
    c.apply(b);
    auto r = Nrbf::ReadClass(b, "GameData");
    ASSERT_FALSE(r) << c.what;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.what << ": " << r.error();
  }
}

TEST(NrbfTest, BooleanMustBeZeroOrOne) {
  Nrbf::ClassRecord r{"B", kLibrary, {}};
  r.Add("flag", true);
  Bytes b = Write(r);
  // The message ends with the flag and then the end marker, so the flag is the last byte but one.
  b[b.size() - 2] = 2;
  auto back = Nrbf::ReadClass(b, "B");
  ASSERT_FALSE(back);
  EXPECT_NE(back.error().find("boolean value 2"), std::string::npos) << back.error();
}

TEST(NrbfTest, OtherRootClassIsRefused) {
  Nrbf::ClassRecord r{"NotGameData", kLibrary, {}};
  r.Add("Cash", 1.0f);
  auto back = Nrbf::ReadClass(Write(r), "GameData");
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error(), "NRBF root object is a NotGameData, not a GameData");
}

TEST(NrbfTest, WriterRefusesRecordsItCannotExpress) {
  const Nrbf::ClassRecord bad[] = {
      {"", kLibrary, {}},
      {"C", "", {}},
      {"C", kLibrary, {{"x", int32_t{1}}, {"x", int32_t{2}}}},
      {"C", kLibrary, {{"", int32_t{1}}}},
  };
  for (auto& r : bad) {
    // Calls WriteClass directly, since the Write helper would count the expected refusal as a test
    // failure.
    auto b = Nrbf::WriteClass(r);
    EXPECT_FALSE(b) << r.className;
    EXPECT_FALSE(b.error().empty());
  }
  // A class with no members is fine.
  auto empty = Nrbf::ReadClass(Write({"E", kLibrary, {}}), "E");
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty->members.empty());
}

}  // namespace

namespace {

// The fixture messages seed the fuzz target; each must be a valid message.
TEST(NrbfTest, FixtureSeedsAreValidMessages) {
  for (const char* name : {"GameData_default.nrbf", "strings.nrbf"}) {
    // The macro is a string literal that joins with "/storage/" at compile time; the std::string
    // is needed to append `name`, which is a pointer.
    auto bytes = eng::AtomicFile::ReadBytes(std::string(VOSTREL_FIXTURES "/storage/") + name);
    ASSERT_TRUE(bytes) << bytes.error();
    auto r = Nrbf::ReadClass(*bytes, "");
    ASSERT_TRUE(r) << name << ": " << r.error();
  }
}

}  // namespace
