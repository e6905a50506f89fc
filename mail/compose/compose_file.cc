/*
 * Writes the compose file `<user>.NEW`. WriteComposeHeader creates it and writes the header lines,
 * the separator and two empty lines. For a forward or a reply it then calls QuoteMessage, which
 * copies and deletes the `.TMP` extract. AppendSignature must come after it: it adds the signature
 * and closes the writer. Every write failure goes through Check to dos::RuntimeError, which ends
 * the program. FirstEmptyLine gives the editor step the line where the text begins.
 */
#include "mail/compose/compose_file.h"

#include <cctype>

#include "mail/addresses/address_resolution.h"
#include "mail/addresses/gateway.h"
#include "platform/dos/files.h"
#include "platform/dos/runtime_error.h"
#include "queue/date_line.h"

namespace pelk::mail {

namespace {

constexpr std::string_view kQuoteMark = "> ";
constexpr std::string_view kStatusRead = "STATUS: R";
// "> " plus a long source line can exceed this; e.g. a 255-character line quoted is 257 characters
// and loses its last two.
constexpr std::size_t kLineLimit = 255;

void Check(dos::Status status, std::string_view path) {
  if (!status) dos::RuntimeError(status.error(), path);
}

void Put(dos::TextWriter& out, std::string_view line) {
  Check(out.WriteLine(line), out.host_path().string());
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void WriteToLine(CommandContext& ctx, ComposeMode mode, std::string_view destination,
                 dos::TextWriter& out) {
  // A reply's destination, or any destination holding a double quote, is written as typed.
  // Otherwise the To: block is built from the address files.
  if (mode == ComposeMode::kReply || destination.find('"') != std::string_view::npos) {
    Put(out, "To: " + std::string(destination));
    return;
  }
  // Without a full_name callback every login gets an empty full name.
  FullNameLookup full_name = [&ctx](std::string_view login) {
    return ctx.full_name ? ctx.full_name(login) : std::string();
  };
  // A failure is reported with the text "To:" in place of a file path.
  Check(WriteToBlock(AddressFilesFrom(ctx.config), out, full_name), "To:");
}

}  // namespace

void WriteDateLine(const config::Configuration& config, dos::TextWriter& compose) {
  Put(compose, queue::DateLineText(dos::CurrentClock().Now(), config.timezone.str()));
}

dos::TextWriter WriteComposeHeader(CommandContext& ctx, ComposeMode mode,
                                   std::string_view destination, std::string_view subject) {
  const config::Configuration& config = ctx.config;
  std::string from = ComposeFromLine(config);
  std::string path = UserMailFile(config, ".NEW");
  dos::Result<dos::TextWriter> created = dos::TextWriter::CreateFresh(path);
  if (!created) dos::RuntimeError(created.error(), path);
  dos::TextWriter out = std::move(*created);
  WriteDateLine(config, out);
  Put(out, from);
  WriteToLine(ctx, mode, destination, out);
  if (auto reply_to = ComposeReplyToLine(config)) Put(out, *reply_to);
  // Trailing blanks are dropped, e.g. "Subject: hi  " becomes "Subject: hi".
  if (!subject.empty()) Put(out, TrimRight("Subject: " + std::string(subject)));
  if (!config.comment.empty()) Put(out, "Comments: " + config.comment.str());
  Put(out, kSeparator);
  // These empty lines are where FirstEmptyLine finds the text's start: with a four-line header
  // plus the separator it returns 6.
  Put(out, "");
  Put(out, "");
  // Both forward and reply quote the extract; only a new message has none.
  if (mode != ComposeMode::kNew) QuoteMessage(config, out);
  return out;
}

void AppendSignature(const config::Configuration& config, dos::TextWriter& compose) {
  Put(compose, "");
  Put(compose, "");
  if (!config.signature.empty()) {
    // A signature that is missing (or a folder) is skipped without a word.
    dos::Result<dos::TextReader> in = dos::TextReader::Open(config.signature.str());
    if (in) {
      while (std::optional<std::string> line = in->ReadLine255()) Put(compose, *line);
      (void)in->Close();
    }
  }
  // The writer is closed whether or not a signature was found or read.
  Check(compose.Close(), compose.host_path().string());
}

void QuoteMessage(const config::Configuration& config, dos::TextWriter& compose) {
  Put(compose, "");
  EnterUserMailDirectory(config);
  std::string path = UserMailFile(config, ".TMP");
  dos::Result<dos::TextReader> in = dos::TextReader::Open(path);
  if (!in) dos::RuntimeError(in.error(), path);
  while (std::optional<std::string> line = in->ReadLine255()) {
    // The line is upper-cased first, so "Status: r" is also dropped, and the whole line goes, not
    // just the marker.
    if (Upper(*line).find(kStatusRead) != std::string::npos) continue;
    std::string quoted = std::string(kQuoteMark) + *line;
    if (quoted.size() > kLineLimit) quoted.resize(kLineLimit);
    Put(compose, quoted);
  }
  // The loop ends both at end of file and on a read failure, so the reader's status is checked
  // afterwards.
  Check(in->status(), path);
  (void)in->Close();
  // The extract is deleted once quoted; failing to delete it ends the program.
  Check(dos::Remove(path), path);
}

int FirstEmptyLine(std::string_view path) {
  dos::Result<dos::TextReader> in = dos::TextReader::Open(path);
  if (!in) dos::RuntimeError(in.error(), path);
  int number = 0;
  while (std::optional<std::string> line = in->ReadLine255()) {
    ++number;
    // A line of only spaces counts as empty; numbering starts at 1, so 0 can mean only "none
    // found".
    if (Trim(*line).empty()) return number;
  }
  return 0;
}

}  // namespace pelk::mail
