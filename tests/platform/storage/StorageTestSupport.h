#pragma once
// Shared pieces of the storage tests: a fresh temp folder used as the data folder, and the log
// lines written meanwhile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"

namespace storagetest {

using namespace eng;

struct LoggedLine {
  LogLevel level;
  std::string text;
};

class StorageTest : public ::testing::Test {
 protected:
  std::string dir;
  std::vector<LoggedLine> lines;

  void SetUp() override {
    char tmpl[] = "/tmp/vostrel-storage-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    DataFolder::SetOverride(dir);
    Log::SetSink([this](LogLevel l, std::string_view t) { lines.push_back({l, std::string(t)}); });
  }
  void TearDown() override {
    Log::SetSink(nullptr);
    DataFolder::SetOverride("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  int ErrorLines() const {
    int n = 0;
    for (auto& l : lines) n += l.level == LogLevel::Error;
    return n;
  }
  // File names in the data folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename());
    std::sort(v.begin(), v.end());
    return v;
  }
};

}  // namespace storagetest
