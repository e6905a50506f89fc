// Loading and saving a generated file of about 100 MB and 2,000,000 lines
// with the editor's text model, and the same with `vim -u NONE -es` in the
// same run. The cases with a peak_MiB counter run as separate processes, so
// the time includes starting the program and the counter is that process's
// peak resident memory.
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

#include "editor/text/text_model.h"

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
    // The name is copied: `path` is destroyed before this handler runs.
    static char generated[256];
    std::snprintf(generated, sizeof generated, "%s", name.c_str());
    std::atexit([] { std::remove(generated); });
    return name;
  }();
  return path;
}

std::string OutputFile() {
  if (const char* given = std::getenv("PELK_BENCH_OUT")) return given;
  return "/tmp/pelk-editor-bench-out-" + std::to_string(getpid()) + ".txt";
}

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

// Peak memory is measured by a fresh copy of this program ("--peak"): it
// forks the measured process from its own small image and reports the
// child's peak resident size, so the benchmark's own memory does not count.
int PeakMain(int argc, char** argv) {
  pid_t pid = fork();
  if (pid == 0) {
    if (std::string(argv[2]) == "dr") {
      Config config = DefaultConfig();
      QuietHooks hooks;
      setenv("PELK_BENCH_FILE", argv[3], 1);
      auto model = Load(config, hooks);
      bool ok = model->WriteRange(argv[4], false, false);
      _exit(ok && model->current()->count >= kLines ? 0 : 1);
    }
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  (void)argc;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Runs `args` under "--peak"; the counter is the peak resident size.
void Measured(benchmark::State& state, const std::string& args) {
  long peak_kib = 0;
  std::string out = OutputFile();
  for (auto _ : state) {
    std::string cmd = "/proc/" + std::to_string(getpid()) + "/exe --peak " + args + " </dev/null 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    long kib = 0;
    if (!pipe || std::fscanf(pipe, "%ld", &kib) != 1) state.SkipWithError("measuring failed");
    int rc = pipe ? pclose(pipe) : -1;
    if (rc != 0) state.SkipWithError("measured program failed");
    peak_kib = std::max(peak_kib, kib);
  }
  std::remove(out.c_str());
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

void DrLoadSavePeak(benchmark::State& state) {
  Measured(state, "dr '" + InputFile() + "' '" + OutputFile() + "'");
}

void VimLoad(benchmark::State& state) {
  Measured(state, "vim -u NONE -i NONE -n -es -c 'q!' '" + InputFile() + "'");
}

void VimLoadSavePeak(benchmark::State& state) {
  Measured(state, "vim -u NONE -i NONE -n -es -c 'w! " + OutputFile() + "' -c 'q!' '" + InputFile() + "'");
}

BENCHMARK(DrLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrLoadSavePeak)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VimLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VimLoadSavePeak)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace pelk::editor

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--peak") return pelk::editor::PeakMain(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
