// Indexing and writing back a mailbox of about 200 MB and 100,000 messages,
// against `wc -l` and `cp` of the same file measured in the same run. The
// goal: within 2x of each, with memory that does not grow with the file.
//
//   build-x/bin/mailbox_bench [--benchmark_repetitions=3]
//   PELK_BENCH_DIR=/some/disk picks the folder of the generated file.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_rewrite.h"

namespace {

namespace fs = std::filesystem;
using pelk::mail::MessageIndex;

// With 28 body lines of about 74 bytes each, plus some 200 bytes of headers, 100,000 messages make
// a file of about 200 MB.
constexpr int kMessages = 100000;
constexpr int kBodyLines = 28;  // about 2,000 bytes a message

// These are the paths of the generated mailbox and of the cp target, both inside one fresh
// directory that main removes at the end.
struct Files {
  fs::path dir;
  fs::path mailbox;
  fs::path copy;
};

const Files& TheFiles() {
  // The file is built once, on the first call; main calls this before the runs, so writing the
  // file is never timed.
  static Files files = [] {
    const char* where = std::getenv("PELK_BENCH_DIR");
    fs::path base = where ? fs::path(where) : fs::temp_directory_path();
    std::string pattern = (base / "pelk-bench-XXXXXX").string();
    Files f;
    f.dir = ::mkdtemp(pattern.data());
    f.mailbox = f.dir / "USER.MSG";
    f.copy = f.dir / "COPY.MSG";
    std::ofstream out(f.mailbox, std::ios::binary);
    std::string message;
    for (int n = 0; n < kMessages; ++n) {
      // Each message opens with a "From " separator line; the envelope sender repeats every 97
      // messages, while the From header is unique.
      message = "From sender" + std::to_string(n % 97) + "@example.org Sat Dec 12 10:00:00 2026\r\n";
      message += "Received: from relay.example.org by mail.example.org\r\n";
      message += "From: Sender " + std::to_string(n) + " <s" + std::to_string(n) + "@example.org>\r\n";
      message += "Subject: benchmark message number " + std::to_string(n) + "\r\n";
      message += "Date: Sat, 12 Dec 2026 10:00:00 +0000\r\n";
      // Two messages in three carry a Status header; those with n divisible by 3 get only the
      // blank line that ends the headers.
      message += n % 3 ? "Status: RO\r\n\r\n" : "\r\n";
      for (int i = 0; i < kBodyLines; ++i) {
        message += "This is body line " + std::to_string(i) +
                   " of a message that is long enough to look like mail.\r\n";
      }
      out << message;
    }
    return f;
  }();
  return files;
}

// Record fills this under the names the benchmarks pass to Timed; main reads it to print the
// ratios.
std::map<std::string, double> g_best;  // seconds, best of the repetitions

void Record(const std::string& name, double seconds) {
  auto it = g_best.find(name);
  if (it == g_best.end() || seconds < it->second) g_best[name] = seconds;
}

// Only body is timed, with steady_clock, and that time goes to the library for the UseManualTime
// registrations below. The byte count is the mailbox size per iteration, so every case, cp
// included, reports throughput over the same file.
template <class F>
void Timed(benchmark::State& state, const std::string& name, F&& body) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    Record(name, seconds);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(TheFiles().mailbox)));
}

void Run(const std::string& command) {
  // A failed command is only reported: its time is still recorded and can become the best.
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void BM_WcL(benchmark::State& state) {
  Timed(state, "wc -l", [] { Run("wc -l '" + TheFiles().mailbox.string() + "' > /dev/null"); });
}

void BM_Cp(benchmark::State& state) {
  const Files& f = TheFiles();
  Timed(state, "cp", [&] { Run("cp '" + f.mailbox.string() + "' '" + f.copy.string() + "'"); });
}

void BM_CpSync(benchmark::State& state) {
  const Files& f = TheFiles();
  Timed(state, "cp + sync", [&] {
    // Running sync on the copy makes the time include writing it to disk, not only to the page
    // cache.
    Run("cp '" + f.mailbox.string() + "' '" + f.copy.string() + "' && sync '" + f.copy.string() + "'");
  });
}

void BM_Index(benchmark::State& state) {
  // Every round reuses one index; the entries counter shows the count from the last round.
  MessageIndex index;
  Timed(state, "index", [&] {
    if (pelk::mail::IndexMailbox(TheFiles().mailbox, pelk::mail::MailMode::kNormal, &index) != 0) {
      state.SkipWithError("index failed");
    }
  });
  state.counters["entries"] = index.MessageCount();
}

void BM_WriteBack(benchmark::State& state) {
  const Files& f = TheFiles();
  MessageIndex index;
  pelk::mail::IndexMailbox(f.mailbox, pelk::mail::MailMode::kNormal, &index);
  // Marks messages 1, 3, 5 and so on, half of the 100,000, as read, once, before any round.
  for (int n = 1; n <= index.MessageCount(); n += 2) index.Entry(n).read_flag = 1;
  // Every round replaces the file; let the same index apply to the new one.
  index.identity = {};
  index.mailbox_size = 0;
  pelk::mail::RewriteOptions options{"From USER@host Saturday December 12, 2026 10:00:00 a.m.", {}};
  Timed(state, "write back", [&] {
    // Each round rewrites the mailbox file itself, so every round after the first reads the file
    // the round before it wrote.
    auto result = pelk::mail::RewriteMailbox(f.mailbox, index, options);
    if (result.error != 0) state.SkipWithError("write back failed");
  });
}

BENCHMARK(BM_WcL)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Cp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Index)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

long MaxRssKb() {
  rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const Files& files = TheFiles();
  // This is taken after the file has been generated, so any rise between the two readings comes
  // from the benchmarks.
  long rss_before = MaxRssKb();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double size_mb = static_cast<double>(fs::file_size(files.mailbox)) / 1e6;
  std::printf("\nmailbox: %.0f MB, %d messages\n", size_mb, kMessages);
  auto ratio = [](const char* ours, const char* theirs) {
    // A pair is skipped when a filter left either name out of g_best. For example, an index best
    // of 0.300 s against 0.150 s for wc -l prints 2.00 x.
    if (!g_best.count(ours) || !g_best.count(theirs)) return;
    std::printf("%-10s %8.3f s = %5.2f x %-9s (%.3f s)\n", ours, g_best[ours],
                g_best[ours] / g_best[theirs], theirs, g_best[theirs]);
  };
  ratio("index", "wc -l");
  ratio("write back", "cp");
  ratio("write back", "cp + sync");
  std::printf("peak memory: %ld kB before the runs, %ld kB after (file %.0f MB)\n", rss_before,
              MaxRssKb(), size_mb);
  std::error_code ignored;
  fs::remove_all(files.dir, ignored);
  return 0;
}
