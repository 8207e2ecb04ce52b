#pragma once
// A writer killed without warning in the middle of its work, for the tests that check a file
// survives it (platform code only).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "platform/core/Log.h"

namespace testsupport {

// Runs `writer` in a forked child, which calls `done(i)` after each write i has returned and
// never ends by itself; kills it with SIGKILL once `runFor` has passed and at least three writes
// were reported. `last` is the last i reported (above 0, or a fatal failure).
inline void KillWriterMidway(std::chrono::milliseconds runFor,
                             const std::function<void(const std::function<void(int)>& done)>& writer,
                             int& last) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    eng::Log::SetSink(nullptr);
    writer([&](int i) {
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    });
    _exit(1);
  }
  close(fds[1]);
  last = -1;
  int got = 0;
  auto until = std::chrono::steady_clock::now() + runFor;
  while (std::chrono::steady_clock::now() < until || got < 3) {
    int v;
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    if (read(fds[0], &v, sizeof v) == sizeof v) last = v, ++got;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  int v;
  while (read(fds[0], &v, sizeof v) == sizeof v) last = v;
  close(fds[0]);
  ASSERT_GT(last, 0);
}

}  // namespace testsupport
