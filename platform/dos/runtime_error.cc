#include "platform/dos/runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/result.h"

namespace pelk::dos {
namespace {

struct Cleanup {
  CleanupId id;
  std::function<void()> run;
};

struct Cleanups {
  std::vector<Cleanup> list;
  CleanupId next_id = 1;
};

Cleanups& Registry() {
  static Cleanups cleanups;
  return cleanups;
}

}  // namespace

CleanupId AddRuntimeCleanup(std::function<void()> cleanup) {
  Cleanups& cleanups = Registry();
  CleanupId id = cleanups.next_id++;
  cleanups.list.push_back({id, std::move(cleanup)});
  return id;
}

void RemoveRuntimeCleanup(CleanupId id) {
  std::vector<Cleanup>& list = Registry().list;
  std::erase_if(list, [id](const Cleanup& cleanup) { return cleanup.id == id; });
}

void ResetRuntimeCleanups() { Registry() = Cleanups{}; }

void RunRuntimeCleanups() {
  // Each cleanup leaves the list before it runs: one that ends in a run-time
  // error of its own goes on with the rest instead of running again.
  std::vector<Cleanup>& list = Registry().list;
  while (!list.empty()) {
    Cleanup cleanup = std::move(list.back());
    list.pop_back();
    if (cleanup.run) cleanup.run();
  }
}

void RuntimeError(int code, std::string_view what, std::string_view path) {
  RunRuntimeCleanups();
  std::string message = "Runtime error " + std::to_string(code) + ": " + std::string(what);
  if (!path.empty()) message += " " + std::string(path);
  message += "\n";
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::exit(code);
}

void RuntimeError(int code, std::string_view path) { RuntimeError(code, ErrorText(code), path); }

void EndWithLine(int code, std::string_view line) {
  RunRuntimeCleanups();
  const std::string message = std::string(program_invocation_short_name) + ": " + std::string(line) + "\n";
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace pelk::dos
