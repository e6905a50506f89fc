/*
 * Keeps one process-wide list of cleanups and ends the program with a run-time error line or a
 * line of the program's own. RuntimeError and EndWithLine both run the cleanups first, newest
 * first. They then flush stdout, write one line to stderr and exit with the code. MessagePath uses
 * ResolvePath to show a path in the message as the host path it stands for.
 */
#include "platform/dos/runtime_error.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/paths.h"
#include "platform/dos/result.h"

namespace pelk::dos {
namespace {

struct Cleanup {
  CleanupId id;
  std::function<void()> run;
};

struct Cleanups {
  std::vector<Cleanup> list;
  // Ids start at 1 and only grow, so a removed id is not handed out again until a reset.
  CleanupId next_id = 1;
};

// A function-local static, built on first use.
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
  // Removing an unknown id, or the same id twice, changes nothing.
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

std::string MessagePath(std::string_view path) {
  // A bare name has no separator or colon and is shown as written, with no lookup.
  if (path.find_first_of("\\/:") == std::string_view::npos) return std::string(path);
  // The longest front part that exists, then the rest as written.
  for (std::size_t cut = path.size(); cut != std::string_view::npos && cut > 0;
       cut = path.find_last_of("\\/", cut - 1)) {
    Result<std::filesystem::path> host = ResolvePath(path.substr(0, cut));
    if (!host) continue;
    std::string text = host->string();
    std::string rest(path.substr(cut));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // Keeps a single "/" where a resolved text ending in "/" (such as the host root) meets the
    // rest.
    if (text.ends_with('/') && rest.starts_with('/')) rest.erase(0, 1);
    return text + rest;
  }
  // Reached when no front part resolves, for example on an unmapped drive such as Q:.
  return std::string(path);
}

void RuntimeError(int code, std::string_view what, std::string_view path) {
  // Cleanups run before anything is printed, so the message follows the restoring the cleanups do.
  RunRuntimeCleanups();
  std::string message = "Runtime error " + std::to_string(code) + ": " + std::string(what);
  if (!path.empty()) message += " " + MessagePath(path);
  message += "\n";
  // Flushing stdout first puts any buffered output ahead of the error line.
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::exit(code);
}

void RuntimeError(int code, std::string_view path) { RuntimeError(code, ErrorText(code), path); }

void EndWithLine(int code, std::string_view line) {
  RunRuntimeCleanups();
  // program_invocation_short_name is glibc's name of the program without its folders.
  const std::string message = std::string(program_invocation_short_name) + ": " + std::string(line) + "\n";
  std::fflush(stdout);
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace pelk::dos
