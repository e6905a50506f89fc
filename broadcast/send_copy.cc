/*
 * Builds one broadcast queue job per call: CopiedLines reads the message and signature files, then
 * queue::WriteJob numbers the job and takes its envelope and text from BroadcastEnvelope and
 * BroadcastMessage. Each failure comes back as a status together with the file or directory it
 * concerns.
 */
#include "broadcast/send_copy.h"

#include "broadcast/broadcast_paths.h"
#include "platform/dos/text_file.h"
#include "queue/job_files.h"
#include "queue/queue_job.h"

namespace pelk::broadcast {

dos::Result<std::optional<std::vector<std::string>>> CopiedLines(std::string_view path) {
  using Lines = std::optional<std::vector<std::string>>;
  if (path.empty() || !IsFile(path)) return Lines();
  dos::Result<std::vector<std::string>> lines = dos::ReadAllLines(path);
  if (!lines) return lines.status();
  // The extra empty line keeps an empty file apart from a missing one, which is nullopt.
  if (lines->empty()) lines->emplace_back();
  return Lines(std::move(*lines));
}

CopyOutcome SendBroadcastCopy(const Letter& letter, const CopyFiles& files,
                              std::string_view addressee, const dos::DateTime& now) {
  // The whole text is read anew for every addressee.
  auto message = CopiedLines(files.message_file);
  if (!message) return {message.status(), files.message_file};
  const std::string signature_path = files.signature.string();
  auto signature = CopiedLines(signature_path);
  if (!signature) return {signature.status(), signature_path};

  const std::string qualified = QualifiedAddressee(addressee, letter.host);
  dos::Result<int16_t> job = queue::WriteJob(
      files.mail_directory, queue::kBroadcastSpelling, queue::JobOrder::kTextFirst,
      [&](int16_t) {
        return queue::JobContent{BroadcastEnvelope(qualified, letter.user, letter.host),
                                 BroadcastMessage(letter, qualified, now, *message, *signature)};
      });
  // A WriteJob failure is reported against the mail directory, as when that directory does not
  // exist.
  if (!job) return {job.status(), files.mail_directory};
  return {dos::Status::Ok(), "", *job};
}

}  // namespace pelk::broadcast
