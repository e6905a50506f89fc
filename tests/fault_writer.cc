// fault_writer: each of Pelk's file writers in a loop, for fault_test to
// kill at any moment. Every round writes the whole file again with the
// round's content (odd rounds one content, even rounds the other), so a
// kill at a random time lands in some phase of some write, and the file
// found afterwards must be exactly the old one or one of the two contents.
//
//   fault_writer writeback MAILBOX ROUNDS   index, mark all read (odd) or
//                                           unread (even), write back
//   fault_writer queue MAILDIR ROUNDS       queue one job "Body <round>"
//                                           for JSMITH a round
//   fault_writer save FILE ROUNDS           the editor: line 1 becomes
//                                           "round odd" / "round even", save
//   fault_writer book FILE ROUNDS           the address book: entry 1's
//                                           comment likewise, save
//   fault_writer config FILE ROUNDS         MAILER.CFG: TIMEZONE EST / UTC
//
// It prints "ready" before the first round and the round's number (for
// queue the job's number) when a round is done; the exit code is 0 when
// every round succeeded, 1 with the reason on standard error otherwise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "config/configuration.h"
#include "editor/config/config.h"
#include "editor/text/text_model.h"
#include "mailbox/mailbox_index.h"
#include "mailbox/mailbox_rewrite.h"
#include "namedeck/address_book_file.h"
#include "queue/queue_job.h"

namespace pelk {
namespace {

using Round = std::function<bool(int round, std::string* why)>;

bool WriteBack(const std::string& mailbox, int round, std::string* why) {
  mail::MessageIndex index;
  if (int error = mail::IndexMailbox(mailbox, mail::MailMode::kNormal, &index)) {
    *why = std::strerror(error);
    return false;
  }
  for (auto& entry : index.entries) entry.read_flag = round % 2;
  mail::RewriteOptions options;
  options.envelope_line = "From JO@pelk.test Saturday December 12, 2026 10:00:00 a.m.";
  const std::filesystem::path path(mailbox);
  auto result = mail::RewriteMailbox(path, index, options);
  if (result.error != 0) *why = std::strerror(result.error);
  return result.error == 0;
}

int Queue(const std::string& mail_dir, int round, std::string* why) {
  queue::SendSettings sender;
  sender.mail_directory = mail_dir;
  sender.user = "ME";
  sender.host = "pelk.test";
  std::vector<std::string> compose{"From: ME@pelk.test", "To: jsmith", "Subject: fault", "",
                                   "Body " + std::to_string(round)};
  auto job = queue::QueueJobFromLines(sender, "jsmith", compose);
  if (!job.ok()) {
    *why = "queueing failed with DOS error " + std::to_string(job.error());
    return -1;
  }
  return *job;
}

struct QuietHooks : editor::ModelHooks {
  std::string error;
  void Message(std::string_view) override {}
  void Error(std::string_view text) override { error = text; }
  void LinesInserted(const editor::TextBuffer&, editor::LineNo, editor::LineNo) override {}
  void LineDeleted(const editor::TextBuffer&, editor::LineNo, editor::HeapRef) override {}
  void NodeReplaced(const editor::TextBuffer&, editor::HeapRef, editor::HeapRef) override {}
};

// The editor's model stays loaded across rounds, as in a session where the
// user edits and saves again and again.
Round EditorSaves(const std::string& file) {
  auto config = std::make_shared<editor::Config>(editor::DefaultConfig());
  auto hooks = std::make_shared<QuietHooks>();
  auto model = std::make_shared<editor::TextModel>(*config, *hooks);
  model->CreateBuffer(file, editor::BufferKind::kFile);
  model->EnsureLoaded();
  return [config, hooks, model](int round, std::string* why) {
    model->MoveToLine(1);
    std::string text = round % 2 ? "round odd" : "round even";
    editor::LineEditor& line = model->line();
    std::memcpy(line.text, text.data(), text.size());
    line.len = static_cast<int>(text.size());
    model->Touch();
    if (model->SaveFile()) return true;
    *why = hooks->error;
    return false;
  };
}

bool BookSave(const std::string& file, int round, std::string* why) {
  namedeck::AddressBook book;
  auto loaded = namedeck::Load(book, file);
  if (!loaded.ok()) {
    *why = "loading failed with DOS error " + std::to_string(loaded.error());
    return false;
  }
  book.entry(1).comments = round % 2 ? "round odd" : "round even";
  dos::Status saved = namedeck::Save(book, file, loaded->line_ends);
  if (!saved.ok()) *why = "saving failed with DOS error " + std::to_string(saved.error());
  return saved.ok();
}

bool ConfigSave(const std::string& file, int round, std::string* why) {
  config::Configuration c;
  config::Environment env{.pelkroot = std::nullopt, .mailer_cfg = file};
  c.timezone = round % 2 ? "EST" : "UTC";
  auto error = config::SaveConfiguration(c, env, "Saturday December 12, 2026");
  if (error) *why = "saving failed: " + error->what + " " + error->path;
  return !error;
}

int Loop(int rounds, const Round& round) {
  std::printf("ready\n");
  std::fflush(stdout);
  for (int r = 1; r <= rounds; ++r) {
    std::string why;
    if (!round(r, &why)) {
      std::fprintf(stderr, "round %d: %s\n", r, why.c_str());
      return 1;
    }
    std::printf("%d\n", r);
    std::fflush(stdout);
  }
  return 0;
}

int Main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fault_writer writeback|queue|save|book|config PATH ROUNDS\n");
    return 2;
  }
  const std::string what = argv[1], path = argv[2];
  const int rounds = std::atoi(argv[3]);
  if (what == "writeback") {
    return Loop(rounds, [&](int r, std::string* why) { return WriteBack(path, r, why); });
  }
  if (what == "queue") {
    // The job's number, not the round's, tells the test which job is whole.
    std::printf("ready\n");
    for (int r = 1; r <= rounds; ++r) {
      std::string why;
      int job = Queue(path, r, &why);
      if (job < 0) {
        std::fprintf(stderr, "round %d: %s\n", r, why.c_str());
        return 1;
      }
      std::printf("%d %d\n", r, job);
      std::fflush(stdout);
    }
    return 0;
  }
  if (what == "save") return Loop(rounds, EditorSaves(path));
  if (what == "book") {
    return Loop(rounds, [&](int r, std::string* why) { return BookSave(path, r, why); });
  }
  if (what == "config") {
    return Loop(rounds, [&](int r, std::string* why) { return ConfigSave(path, r, why); });
  }
  std::fprintf(stderr, "fault_writer: unknown writer %s\n", what.c_str());
  return 2;
}

}  // namespace
}  // namespace pelk

int main(int argc, char** argv) { return pelk::Main(argc, argv); }
