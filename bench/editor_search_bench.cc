// Search and replace in a generated file of about 100 MB: 2,000,000 lines
// ending in LF alone, words of a fixed vocabulary, one line in a thousand
// longer than 512 characters, and the word "the" 3,000,000 times. The
// editor runs as the user drives it (keys into a headless console):
//
//   - Find of an absent word, against `grep -c` and `vim -u NONE -es`;
//   - FindReplace of "the" by "that" everywhere (options "gn") and SaveFile,
//     against `sed -i` and vim, in the same run.
//
// Cases with a counter run as separate processes: their time includes
// starting the program and loading the file; loaded_MiB is the resident
// size after loading and peak_MiB the peak of the whole run.
//
//   editor_search_bench [--benchmark_filter=...]   (PELK_BENCH_FILE=path reuses a file)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/screen/editor.h"
#include "platform/console/headless.h"
#include "platform/dos/clock.h"

namespace pelk::editor {
namespace {

constexpr int kLines = 2'000'000;
constexpr int kLongLineEvery = 1000;
constexpr const char* kAbsent = "volcano";
constexpr const char* kWords[] = {"alpha", "bravo",  "charlie", "delta",   "echo",   "foxtrot", "golf",
                                  "hotel", "india",  "juliet",  "kilo",    "lima",   "mike",    "november",
                                  "oscar", "papa",   "quebec",  "romeo",   "sierra", "tango",   "uniform",
                                  "victor", "whiskey", "xray",   "yankee", "zulu"};

// Every even line holds "the" once, every odd line twice: 3,000,000 in all.
std::string MakeLine(int index, uint32_t& seed) {
  auto next = [&] {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  int words = index % kLongLineEvery == 7 ? 230 : 3 + static_cast<int>(next() % 9);
  int the_count = index % 2 == 0 ? 1 : 2;
  int the_at[2] = {static_cast<int>(next() % words), static_cast<int>(next() % words)};
  std::string line;
  for (int w = 0; w < words; ++w) {
    for (int t = 0; t < the_count; ++t) {
      if (the_at[t] == w) line += line.empty() ? "the" : " the";
    }
    line += (line.empty() ? "" : " ") + std::string(kWords[next() % std::size(kWords)]);
  }
  return line;
}

const std::string& InputFile() {
  static const std::string path = [] {
    if (const char* given = std::getenv("PELK_BENCH_FILE")) return std::string(given);
    std::string name = "/tmp/pelk-search-bench-" + std::to_string(getpid()) + ".txt";
    std::ofstream out(name, std::ios::binary);
    uint32_t seed = 12345;
    for (int i = 0; i < kLines; ++i) out << MakeLine(i, seed) << '\n';
    static char generated[256];
    std::snprintf(generated, sizeof generated, "%s", name.c_str());
    std::atexit([] { std::remove(generated); });
    return name;
  }();
  return path;
}

std::string WorkFile(const char* what) {
  return "/tmp/pelk-search-bench-" + std::to_string(getpid()) + "-" + what + ".txt";
}

void CopyInput(const std::string& to) {
  std::filesystem::copy_file(InputFile(), to, std::filesystem::copy_options::overwrite_existing);
}

// The editor on a headless console with one file loaded.
struct Session {
  console::HeadlessBackend* keys = nullptr;
  std::unique_ptr<console::Console> console;
  dos::SystemClock clock;
  std::unique_ptr<Editor> editor;

  explicit Session(const std::string& file) {
    auto backend = std::make_unique<console::HeadlessBackend>(console::Size{80, 25});
    keys = backend.get();
    console = std::make_unique<console::Console>(std::move(backend), 0, 0);
    editor = std::make_unique<Editor>(*console, DefaultConfig(), clock);
    editor->Start();
    // Loading says "Long lines split"; should that come in a box, the idle
    // procedure answers it.
    keys->Wait(std::chrono::milliseconds(1));
    console->SetIdle([this] { keys->Key(KeyWordOf(key::kEsc)); });
    editor->HandleCommandLine({file});
    console->SetIdle({});
  }
  void Answer(std::string_view text) {
    keys->Key(KeyWordOf(key::Ctrl('Y')));
    keys->Type(text);
    keys->Key(KeyWordOf(key::kEnter));
  }
  void Prefixed(char prefix, char second) {
    keys->Key(KeyWordOf(key::Ctrl(prefix)));
    keys->Type(std::string(1, second));
  }
  // Runs the keys given; the main loop stops when they are used up. The
  // pause at the end keeps the break key's look at the keyboard from
  // finding the script used up while a command still runs.
  void Run() {
    keys->Wait(std::chrono::milliseconds(1));
    try {
      editor->MainLoop();
    } catch (const console::ScriptExhausted&) {
    }
  }
  void Find(std::string_view word, std::string_view options) {
    Prefixed('Q', 'f');
    Answer(word);
    Answer(options);
    Run();
  }
  void ReplaceAll(bool save) {
    Prefixed('Q', 'a');
    Answer("the");
    Answer("that");
    Answer("gn");
    if (save) {
      Prefixed('K', 's');
      // "Lines longer than 512 characters were split: save anyway?"
      keys->Type("y");
    }
    Run();
  }
  std::string TopRow() const {
    const console::Screen& screen = console->screen();
    std::string row;
    for (int c = 0; c < screen.Cols(); ++c) row.push_back(static_cast<char>(screen.Get(c, 0).ch));
    return row;
  }
  bool Says(std::string_view text) const { return TopRow().find(text) != std::string::npos; }
};

void FindAbsent(benchmark::State& state, const char* options) {
  Session session(InputFile());
  for (auto _ : state) {
    session.Find(kAbsent, options);
    if (!session.Says(" Not found.")) {
      std::fprintf(stderr, "%s\n", session.TopRow().c_str());
      state.SkipWithError("the word was found");
      break;
    }
  }
}
void DrFindAbsent(benchmark::State& state) { FindAbsent(state, ""); }
void DrFindAbsentIgnoringCase(benchmark::State& state) { FindAbsent(state, "i"); }

void ReplaceAll(benchmark::State& state, bool save) {
  std::string work = WorkFile("dr");
  for (auto _ : state) {
    state.PauseTiming();
    CopyInput(work);
    auto session = std::make_unique<Session>(work);
    state.ResumeTiming();
    session->ReplaceAll(save);
    state.PauseTiming();
    bool saved = session->Says(save ? "Writing: " : " changes made.");
    session.reset();
    if (!saved) {
      state.SkipWithError("not saved");
      break;
    }
    state.ResumeTiming();
  }
  std::remove(work.c_str());
  std::remove((work.substr(0, work.size() - 4) + ".bak").c_str());
}
void DrReplaceAll(benchmark::State& state) { ReplaceAll(state, false); }
void DrReplaceAllAndSave(benchmark::State& state) { ReplaceAll(state, true); }

// --- Separate processes --------------------------------------------------------------

long StatusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// "--measure <file>": loads, replaces, saves; prints the resident size
// after loading and the peak, in KiB.
int MeasureMain(const std::string& file) {
  Session session(file);
  long loaded = StatusKib("VmRSS:");
  session.ReplaceAll(true);
  long peak = StatusKib("VmHWM:");
  std::printf("%ld %ld\n", loaded, peak);
  return session.Says("Writing: ") ? 0 : 1;
}

// Runs `command` through the shell; its standard output goes to `out`.
// Returns the exit status and adds the child's processor time (user and
// system) and peak resident size to `usage`.
int RunChild(const std::string& command, std::string* out, struct rusage* usage) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out->append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  wait4(pid, &status, 0, usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(const struct timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; }

// The counters of a child: processor seconds per run (the machine is shared,
// so wall time alone says little) and the peak resident size.
struct ChildCounters {
  double cpu = 0;
  long peak_kib = 0;
  int runs = 0;
  void Add(const struct rusage& usage) {
    cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
    ++runs;
  }
  void Report(benchmark::State& state) const {
    state.counters["cpu_s"] = runs ? cpu / runs : 0.0;
    state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  }
};

// Runs a shell command on a fresh copy of the input (made before the clock
// starts); the command's text names the file as FILE.
void Command(benchmark::State& state, const std::string& command, bool copy) {
  std::string work = WorkFile("cmd");
  ChildCounters counters;
  for (auto _ : state) {
    state.PauseTiming();
    if (copy) CopyInput(work);
    std::string text = command;
    for (size_t at; (at = text.find("FILE")) != std::string::npos;) text.replace(at, 4, copy ? work : InputFile());
    state.ResumeTiming();
    std::string out;
    struct rusage usage {};
    int rc = RunChild(text + " 2>/dev/null", &out, &usage);
    counters.Add(usage);
    // grep -c exits with 1 when it counts nothing.
    if (rc != 0 && text.rfind("grep", 0) != 0) state.SkipWithError("the command failed");
  }
  counters.Report(state);
  std::remove(work.c_str());
}

void DrLoadReplaceSaveProcess(benchmark::State& state) {
  std::string work = WorkFile("proc");
  ChildCounters counters;
  long loaded = 0;
  long peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CopyInput(work);
    state.ResumeTiming();
    std::string out;
    struct rusage usage {};
    std::string cmd = "/proc/" + std::to_string(getpid()) + "/exe --measure '" + work + "' </dev/null 2>/dev/null";
    int rc = RunChild(cmd, &out, &usage);
    counters.Add(usage);
    if (rc != 0 || std::sscanf(out.c_str(), "%ld %ld", &loaded, &peak) != 2) state.SkipWithError("the editor failed");
  }
  std::remove(work.c_str());
  std::remove((work.substr(0, work.size() - 4) + ".bak").c_str());
  counters.Report(state);
  state.counters["loaded_MiB"] = static_cast<double>(loaded) / 1024.0;
  state.counters["peak_per_loaded"] = loaded ? static_cast<double>(peak) / static_cast<double>(loaded) : 0.0;
}

void GrepCount(benchmark::State& state) { Command(state, std::string("grep -c ") + kAbsent + " FILE", false); }
void GrepCountIgnoringCase(benchmark::State& state) {
  Command(state, std::string("grep -ci ") + kAbsent + " FILE", false);
}
void VimFind(benchmark::State& state) {
  Command(state, std::string("vim -u NONE -i NONE -n -es -c 'silent! /") + kAbsent + "' -c 'q!' FILE", false);
}
void SedInPlace(benchmark::State& state) { Command(state, "sed -i 's/the/that/g' FILE", true); }
void VimReplaceSave(benchmark::State& state) {
  Command(state, "vim -u NONE -i NONE -n -es -c '%s/the/that/g' -c 'wq' FILE", true);
}

BENCHMARK(DrFindAbsent)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DrFindAbsentIgnoringCase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GrepCount)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GrepCountIgnoringCase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VimFind)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DrReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrReplaceAllAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DrLoadReplaceSaveProcess)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SedInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VimReplaceSave)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace pelk::editor

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--measure") return pelk::editor::MeasureMain(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
