// A program that returns from main without shutting the engine down: the exit-time teardown
// destroys its scenes in the engine's order and it exits with code 0 (the sanitizer pass runs
// the same child under ASan and UBSan).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(ExitTeardown, AProgramThatReturnsFromMainWithoutShutdownExitsCleanly) {
  std::string cmd = std::string(VOSTREL_EXIT_PROGRAM) + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string out;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) out += buf.data();
  int status = pclose(pipe.release());
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                 << "\n" << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  // Main returned; then the scenes went (the loaded one and the persistent one); then a static
  // made before the engine found its reference empty.
  size_t returned = out.find("returning from main\n");
  size_t floor = out.find("destroyed Floor\n");
  size_t kept = out.find("destroyed Persistent\n");
  size_t late = out.find("late holder: empty\n");
  ASSERT_NE(returned, std::string::npos) << out;
  ASSERT_NE(floor, std::string::npos) << out;
  ASSERT_NE(kept, std::string::npos) << out;
  ASSERT_NE(late, std::string::npos) << out;
  EXPECT_LT(returned, floor);
  EXPECT_LT(floor, kept);
  EXPECT_LT(kept, late);
  EXPECT_EQ(out.find("ERROR: AddressSanitizer"), std::string::npos) << out;
  EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

}  // namespace
