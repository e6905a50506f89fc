/*
 * Writes one numbered job into a mail directory so that a delivery agent never sees it half done.
 * WriteJob takes the number from NextSequenceNumber, which has already created the lock file, and
 * calls the notice. It builds the content for that number, writes the envelope and text through
 * WriteBoth in the order asked for, and removes the lock last. Any failure after numbering deletes
 * all three files. QueueJobFromLines supplies the mailer's content and order, and QueueJob first
 * reads the compose file.
 */
#include "queue/queue_job.h"

#include "platform/dos/files.h"
#include "platform/dos/text_file.h"
#include "queue/job_files.h"
#include "queue/job_format.h"
#include "queue/sequence_file.h"

namespace pelk::queue {
namespace {

// The job's number is ours since its lock file was made exclusively, so
// its envelope and text are new files: whatever stands under their names
// is not ours to write through.
dos::Status WriteSynced(const std::string& path, const std::vector<std::string>& lines) {
  auto writer = dos::TextWriter::CreateNew(path);
  if (!writer) return writer.status();
  for (const std::string& line : lines) {
    if (auto status = writer->WriteLine(line); !status) return status;
  }
  // Sync before Close puts the data on disk before WriteJob removes the lock file, so a job that
  // looks complete has its bytes written.
  if (auto status = writer->Sync(); !status) return status;
  return writer->Close();
}

void RemoveJobFiles(std::string_view directory, int16_t n, const JobSpelling& spelling) {
  // Results are ignored because this is cleanup after a failure, and some of the three files may
  // never have been created.
  for (std::string_view extension : {spelling.envelope, spelling.text, spelling.lock}) {
    (void)dos::Remove(JobFilePath(directory, n, extension));
  }
}

dos::Status WriteBoth(std::string_view directory, int16_t n, const JobSpelling& spelling,
                      JobOrder order, const JobContent& content) {
  const std::string envelope = JobFilePath(directory, n, spelling.envelope);
  const std::string text = JobFilePath(directory, n, spelling.text);
  // Broadcast's kTextFirst writes the message first; either way both files exist before the lock
  // goes.
  if (order == JobOrder::kTextFirst) {
    if (dos::Status status = WriteSynced(text, content.text); !status) return status;
    return WriteSynced(envelope, content.envelope);
  }
  if (dos::Status status = WriteSynced(envelope, content.envelope); !status) return status;
  return WriteSynced(text, content.text);
}

}  // namespace

dos::Result<int16_t> WriteJob(std::string_view directory, const JobSpelling& spelling,
                              JobOrder order, const std::function<JobContent(int16_t n)>& content,
                              const SendingNotice& notice) {
  auto n = NextSequenceNumber(directory, spelling);
  if (!n) return n;
  // The notice runs before any job file is written, so the number is shown even when writing then
  // fails.
  if (notice) notice(*n);
  // content receives the number because the Message-ID line is built from it.
  dos::Status status = WriteBoth(directory, *n, spelling, order, content(*n));
  // Removing the lock is what makes the job complete. If that removal fails, the job counts as
  // failed and is cleaned up like a write error.
  if (status) status = dos::Remove(JobFilePath(directory, *n, spelling.lock));
  if (!status) {
    // A half-written job would block its number for good and could never
    // be delivered.
    RemoveJobFiles(directory, *n, spelling);
    return status;
  }
  return n;
}

dos::Result<int16_t> QueueJobFromLines(const SendSettings& settings, std::string_view entry,
                                       const std::vector<std::string>& compose,
                                       const SendingNotice& notice) {
  // On a failure the compose file is still there to send again.
  return WriteJob(settings.mail_directory, kMailerSpelling, JobOrder::kEnvelopeFirst,
                  [&](int16_t n) {
                    // An entry without a host is qualified with the user's host; in the test,
                    // "ann" becomes "ann@h".
                    const std::string qualified = QualifiedEntry(entry, settings.host);
                    // The gateway user and host replace the user's own only when settings.gateway
                    // is set.
                    const std::string id =
                        MessageIdLine(n, MessageIdUser(settings), MessageIdHost(settings));
                    return JobContent{EnvelopeLines(qualified, settings.user, settings.host),
                                      MessageLines(compose, id)};
                  },
                  notice);
}

dos::Result<int16_t> QueueJob(const SendSettings& settings, std::string_view entry,
                              const SendingNotice& notice) {
  // The file is read before any number is taken, so a missing compose file returns kFileNotFound
  // with no lock file or counter created.
  auto compose = dos::ReadAllLines(ComposeFilePath(settings));
  if (!compose) return compose.status();
  return QueueJobFromLines(settings, entry, *compose, notice);
}

}  // namespace pelk::queue
