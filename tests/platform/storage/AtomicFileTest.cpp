/*
 * Checks that writing a file either swaps in the whole new content or leaves the old content
 * alone. Tests work in the fixture's folder `dir`, and several compare its listing from Files()
 * with the expected names, so a leftover temp file is noticed as well as wrong content. Both the
 * one-call WriteAll and the Open, Append, Commit sequence are covered, then SetAside for damaged
 * files and RemoveStaleTemps for temps whose writer has died.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "StorageTestSupport.h"
#include "platform/storage/AtomicFile.h"

namespace storagetest {
namespace {

using AtomicFileTest = StorageTest;

// Reads through a plain stream, so the check does not lean on AtomicFile's own reader. A file that
// cannot be opened comes back as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AtomicFileTest, WriteReplacesWholeFileAndLeavesNoTemp) {
  std::string path = dir + "/f.bin";
  // The explicit length keeps all 4 bytes; without it the string would end at the embedded zero,
  // after "a".
  std::string binary("a\0b\xff", 4);
  ASSERT_TRUE(AtomicFile::WriteAll(path, binary));
  EXPECT_EQ(Slurp(path), binary);
  ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view("short")));
  auto back = AtomicFile::ReadAll(path);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, "short");
  auto bytes = AtomicFile::ReadBytes(path);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 5u);
  EXPECT_EQ(Files(), std::vector<std::string>{"f.bin"});
  ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view()));
  EXPECT_EQ(*AtomicFile::ReadAll(path), "");
}

TEST_F(AtomicFileTest, FailuresAreErrorsNotExceptions) {
  std::filesystem::create_directory(dir + "/sub");
  std::string big = dir + "/big";
  ASSERT_TRUE(AtomicFile::WriteAll(big, std::string(100, 'x')));
  // The calls under test run while this array is initialised; the loop below only looks at their
  // results.
  struct Case {
    const char* what;
    Status status;
  } cases[] = {
      {"write into a missing folder", AtomicFile::WriteAll(dir + "/nope/f", std::string_view("x"))},
      {"write over a folder", AtomicFile::WriteAll(dir + "/sub", std::string_view("x"))},
      {"write to a path without a name", AtomicFile::WriteAll(dir + "/", std::string_view("x"))},
      {"remove a missing file", AtomicFile::Remove(dir + "/missing")},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(c.status) << c.what;
    EXPECT_FALSE(c.status.error().empty()) << c.what;
  }
  EXPECT_FALSE(AtomicFile::ReadAll(dir + "/missing"));
  EXPECT_FALSE(AtomicFile::ReadAll(dir + "/sub"));
  // The limit is inclusive: 100 bytes fail against 99 and pass against 100.
  auto tooBig = AtomicFile::ReadAll(big, 99);
  ASSERT_FALSE(tooBig);
  EXPECT_NE(tooBig.error().find("limit"), std::string::npos) << tooBig.error();
  EXPECT_TRUE(AtomicFile::ReadAll(big, 100));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/sub"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"big", "sub"}));
}

TEST_F(AtomicFileTest, UncommittedWriterKeepsOldContent) {
  std::string path = dir + "/video.mp4";
  ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view("old")));
  {
    AtomicFile w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Append("new-part", 8));
    EXPECT_EQ(w.size(), 8u);
    EXPECT_EQ(Files().size(), 2u);  // the temp file sits next to the target
    EXPECT_EQ(Slurp(path), "old");
  }  // dropped without Commit
  // Destroying an open writer drops its temp file and never touches the target.
  EXPECT_EQ(Slurp(path), "old");
  EXPECT_EQ(Files(), std::vector<std::string>{"video.mp4"});

  AtomicFile w;
  ASSERT_TRUE(w.Open(path));
  ASSERT_TRUE(w.Append("ab", 2));
  ASSERT_TRUE(w.Append("cd", 2));
  AtomicFile moved = std::move(w);
  // The move hands over the write in progress, with both appended parts, so only `moved` can
  // commit it.
  EXPECT_FALSE(w.isOpen());
  ASSERT_TRUE(moved.Commit());
  EXPECT_FALSE(moved.isOpen());
  EXPECT_EQ(Slurp(path), "abcd");
  EXPECT_FALSE(moved.Append("x", 1));
  EXPECT_FALSE(moved.Commit());
}

TEST_F(AtomicFileTest, SetAsideRenamesAndLogs) {
  std::string path = dir + "/Vostrel.Data";
  ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view("garbage")));
  auto aside = AtomicFile::SetAside(path, "not a valid message");
  ASSERT_TRUE(aside) << aside.error();
  EXPECT_FALSE(AtomicFile::Exists(path));
  EXPECT_EQ(Slurp(*aside), "garbage");
  EXPECT_EQ(aside->rfind(path + ".broken-", 0), 0u) << *aside;
  ASSERT_EQ(ErrorLines(), 1);
  EXPECT_NE(lines[0].text.find("not a valid message"), std::string::npos) << lines[0].text;

  // A second damaged file within the same second gets a name of its own.
  ASSERT_TRUE(AtomicFile::WriteAll(path, std::string_view("again")));
  auto second = AtomicFile::SetAside(path, "still bad");
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *aside);
  EXPECT_EQ(Slurp(*aside), "garbage");

  EXPECT_FALSE(AtomicFile::SetAside(dir + "/missing", "gone"));
  // One line from each successful SetAside and one from the failed call on the missing file.
  EXPECT_EQ(ErrorLines(), 3);
}

TEST_F(AtomicFileTest, StaleTempsOfDeadWritersAreRemoved) {
  std::string path = dir + "/settings.json";
  // A temp file whose writer died, one of a live writer (ourselves) and an unrelated file.
  pid_t child = fork();
  // _exit ends the child without running the parent's exit handlers or flushing its copied stdio
  // buffers.
  if (child == 0) _exit(0);
  // Until it is reaped, the child keeps its pid as a zombie and would still look like an existing
  // process.
  waitpid(child, nullptr, 0);
  std::string dead = dir + "/.settings.json.tmp." + std::to_string(child) + ".0";
  std::string live = dir + "/.settings.json.tmp." + std::to_string(getpid()) + ".7";
  for (auto& p : {dead, live, dir + "/.other.tmp.1.0", path})
    ASSERT_TRUE(AtomicFile::WriteAll(p, std::string_view("x")));
  // Only the dead child's temp counts. The one with our own pid stays, and ".other" belongs to a
  // different target.
  EXPECT_EQ(AtomicFile::RemoveStaleTemps(path), 1);
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(dir + "/.other.tmp.1.0"));
}

}  // namespace
}  // namespace storagetest
