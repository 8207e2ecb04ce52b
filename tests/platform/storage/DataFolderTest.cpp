/*
 * Checks how the data folder is chosen and created, and which names may become files in it. A
 * folder given to SetOverride wins; otherwise the environment decides, so EnvVar changes a
 * variable for one scope and then puts it back.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "StorageTestSupport.h"
#include "platform/storage/DataFolder.h"

namespace storagetest {
namespace {

// Sets or clears an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied, because a later setenv may invalidate the pointer from getenv. If the variable was
    // unset, old_ stays empty and the destructor unsets it again.
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as the literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

using DataFolderTest = StorageTest;

TEST_F(DataFolderTest, OverrideIsUsedAndCreatedOnDemand) {
  std::string nested = dir + "/a/b/";
  uint64_t before = DataFolder::generation();
  DataFolder::SetOverride(nested);
  EXPECT_NE(DataFolder::generation(), before);
  // Setting the override makes no folder; the Path() call below does.
  EXPECT_FALSE(std::filesystem::exists(dir + "/a"));
  EXPECT_EQ(DataFolder::Path(), dir + "/a/b");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b"));
  EXPECT_EQ(DataFolder::PathFor("Vostrel.Data"), dir + "/a/b/Vostrel.Data");
}

TEST_F(DataFolderTest, PerUserFolderFollowsXdgThenHome) {
  DataFolder::SetOverride("");
  {
    EnvVar xdg("XDG_DATA_HOME", (dir + "/xdg").c_str());
    EXPECT_EQ(DataFolder::Path(), dir + "/xdg/vostrel");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/xdg/vostrel"));
  }
  {
    // A relative XDG_DATA_HOME does not count.
    EnvVar xdg("XDG_DATA_HOME", "relative/path");
    EnvVar home("HOME", (dir + "/home").c_str());
    EXPECT_EQ(DataFolder::Path(), dir + "/home/.local/share/vostrel");
  }
}

TEST_F(DataFolderTest, OnlyPlainFileNamesBecomePaths) {
  for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd", "a\\b", "a\nb"}) {
    EXPECT_FALSE(DataFolder::IsPlainFileName(bad)) << bad;
    EXPECT_EQ(DataFolder::PathFor(bad), "") << bad;
  }
  // One line for each of the eight names, although each was passed to two functions.
  EXPECT_EQ(ErrorLines(), 8);
  for (const char* good : {"Vostrel.Data", "IconImage42.png", "tempVideo0.mp4", "..x", "a b"})
    EXPECT_TRUE(DataFolder::IsPlainFileName(good)) << good;
}

TEST_F(DataFolderTest, UncreatableFolderIsReportedOnce) {
  std::string file = dir + "/plainfile";
  { FILE* f = fopen(file.c_str(), "w"); fclose(f); }
  // A plain file stands where a parent folder is needed, so creation must fail. Path() still
  // returns the wanted path both times.
  DataFolder::SetOverride(file + "/sub");
  EXPECT_EQ(DataFolder::Path(), file + "/sub");
  EXPECT_EQ(DataFolder::Path(), file + "/sub");
  EXPECT_EQ(ErrorLines(), 1);
}

}  // namespace
}  // namespace storagetest
