// pelk-bench-launch: starts one measured program for bench/run and tells
// it the program's own figures. bench/run is a Python process of some
// 15 MB; a child forked from it would carry that size into its peak
// memory (the kernel keeps the highest resident size across exec), so the
// program is forked from this small process instead. The clock is read
// right before the fork and right after the program is reaped, on the
// same monotonic clock bench/run reads its screens with.
//
//   pelk-bench-launch FD PROGRAM [ARG...]
//
// Standard input, output and error (the pseudo-terminal) go to PROGRAM
// and are closed here, so the terminal reports the end as soon as the
// program ends. One line goes to descriptor FD:
// "<start ns> <end ns> <peak KiB> <exit status as wait gives it>".

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pelk-bench-launch FD PROGRAM [ARG...]\n");
    return 2;
  }
  int report = std::atoi(argv[1]);
  long long start = NowNs();
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    close(report);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  for (int fd = 0; fd <= 2; ++fd) close(fd);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  long long end = NowNs();
  dprintf(report, "%lld %lld %ld %d\n", start, end, usage.ru_maxrss, status);
  return 0;
}
