// Loading and saving a generated file of about 100 MB and 2,000,000 lines
// with the editor's text model, and the same with `vim -u NONE -es` in the
// same run. Each "Peak" case runs in a child process so that its peak
// resident memory (counter peak_MiB) is its own.
//
//   editor_bench [--benchmark_filter=...]   (PELK_BENCH_FILE=path reuses a file)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/text_model.h"

namespace pelk::editor {
namespace {

constexpr int kLines = 2'000'000;

struct QuietHooks : ModelHooks {
  void Message(std::string_view) override {}
  void Error(std::string_view text) override { std::fprintf(stderr, "error: %.*s\n", int(text.size()), text.data()); }
  void LinesInserted(const TextBuffer&, LineNo, LineNo) override {}
  void LineDeleted(const TextBuffer&, LineNo, HeapRef) override {}
  void NodeReplaced(const TextBuffer&, HeapRef, HeapRef) override {}
};

// Lines of varied length (0..100 characters, about 48 on average) with
// CR LF ends: about 100 MB.
const std::string& InputFile() {
  static const std::string path = [] {
    if (const char* given = std::getenv("PELK_BENCH_FILE")) return std::string(given);
    std::string name = "/tmp/pelk-editor-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream out(name, std::ios::binary);
    std::string line;
    uint32_t seed = 12345;
    for (int i = 0; i < kLines; ++i) {
      seed = seed * 1103515245 + 12345;
      int len = static_cast<int>((seed >> 16) % 101);
      line.assign(len, ' ');
      for (int c = 0; c < len; ++c) line[c] = static_cast<char>('a' + (c * 7 + i) % 26);
      out << line << "\r\n";
    }
    std::atexit([] {
      if (!std::getenv("PELK_BENCH_FILE")) std::remove(path.c_str());
    });
    return name;
  }();
  return path;
}

std::string OutputFile() { return "/tmp/pelk-editor-bench-out-" + std::to_string(getpid()) + ".txt"; }

// Loads the input into a fresh model; the model stays for saving.
std::unique_ptr<TextModel> Load(Config& config, QuietHooks& hooks) {
  auto model = std::make_unique<TextModel>(config, hooks);
  model->CreateBuffer(InputFile(), BufferKind::kFile);
  model->EnsureLoaded();
  return model;
}

void DrLoad(benchmark::State& state) {
  Config config = DefaultConfig();
  QuietHooks hooks;
  for (auto _ : state) {
    auto model = Load(config, hooks);
    if (model->current()->count < kLines) state.SkipWithError("short load");
  }
}

void DrSave(benchmark::State& state) {
  Config config = DefaultConfig();
  QuietHooks hooks;
  auto model = Load(config, hooks);
  std::string out = OutputFile();
  for (auto _ : state) {
    if (!model->WriteRange(out, false, false)) state.SkipWithError("write failed");
  }
  std::remove(out.c_str());
}

// Runs `child` in a child process; the counter is its peak resident size.
template <typename F>
void InChild(benchmark::State& state, F child) {
  long peak_kib = 0;
  for (auto _ : state) {
    pid_t pid = fork();
    if (pid == 0) _exit(child());
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("child failed");
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

void DrLoadSavePeak(benchmark::State& state) {
  InChild(state, [] {
    Config config = DefaultConfig();
    QuietHooks hooks;
    auto model = Load(config, hooks);
    std::string out = OutputFile();
    bool ok = model->WriteRange(out, false, false);
    std::remove(out.c_str());
    return ok ? 0 : 1;
  });
}

int RunVim(const std::string& commands) {
  std::string out = OutputFile();
  std::string cmd = "vim -u NONE -i NONE -n -es " + commands + " '" + InputFile() + "' </dev/null >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  std::remove(out.c_str());
  return rc == 0 ? 0 : 1;
}

void VimLoad(benchmark::State& state) {
  InChild(state, [] { return RunVim("-c 'q!'"); });
}

void VimLoadSavePeak(benchmark::State& state) {
  InChild(state, [] { return RunVim("-c 'w! " + OutputFile() + "' -c 'q!'"); });
}

BENCHMARK(DrLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrLoadSavePeak)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VimLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VimLoadSavePeak)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pelk::editor

BENCHMARK_MAIN();
