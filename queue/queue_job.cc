#include "queue/queue_job.h"

#include "platform/dos/files.h"
#include "platform/dos/text_file.h"
#include "queue/job_files.h"
#include "queue/job_format.h"
#include "queue/sequence_file.h"

namespace pelk::queue {
namespace {

dos::Status WriteSynced(const std::string& path, const std::vector<std::string>& lines) {
  auto writer = dos::TextWriter::Create(path);
  if (!writer) return writer.status();
  for (const std::string& line : lines) {
    if (auto status = writer->WriteLine(line); !status) return status;
  }
  if (auto status = writer->Sync(); !status) return status;
  return writer->Close();
}

void RemoveJobFiles(std::string_view directory, int16_t n) {
  for (std::string_view extension : {kMailerSpelling.envelope, kMailerSpelling.text,
                                     kMailerSpelling.lock}) {
    (void)dos::Remove(JobFilePath(directory, n, extension));
  }
}

}  // namespace

dos::Result<int16_t> QueueJobFromLines(const SendSettings& settings, std::string_view entry,
                                       const std::vector<std::string>& compose,
                                       const SendingNotice& notice) {
  const std::string& directory = settings.mail_directory;
  auto n = NextSequenceNumber(directory, kMailerSpelling);
  if (!n) return n;
  if (notice) notice(*n);

  const std::string qualified = QualifiedEntry(entry, settings.host);
  dos::Status status = WriteSynced(JobFilePath(directory, *n, kMailerSpelling.envelope),
                                   EnvelopeLines(qualified, settings.user, settings.host));
  if (status) {
    const std::string id = MessageIdLine(*n, MessageIdUser(settings), MessageIdHost(settings));
    status = WriteSynced(JobFilePath(directory, *n, kMailerSpelling.text),
                         MessageLines(compose, id));
  }
  if (status) status = dos::Remove(JobFilePath(directory, *n, kMailerSpelling.lock));
  if (!status) {
    // A half-written job would block its number for good and could never
    // be delivered; the compose file is still there to send again.
    RemoveJobFiles(directory, *n);
    return status;
  }
  return n;
}

dos::Result<int16_t> QueueJob(const SendSettings& settings, std::string_view entry,
                              const SendingNotice& notice) {
  auto compose = dos::ReadAllLines(ComposeFilePath(settings));
  if (!compose) return compose.status();
  return QueueJobFromLines(settings, entry, *compose, notice);
}

}  // namespace pelk::queue
