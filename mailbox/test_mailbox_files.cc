/*
 * Implements the mailbox test helpers: a temporary folder made by mkdtemp and removed with its
 * contents, binary whole-file reads and writes, generated mbox-style messages, and one text line
 * per index entry for comparing indexes.
 */
#include "mailbox/test_mailbox_files.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pelk::mail::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pelk-mail-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload is used so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Message(std::string_view tag, int body_lines, std::string_view extra_header) {
  std::string text = "From " + std::string(tag) + "@example.org Sat Dec 12 10:00:00 2026\n";
  text += "From: " + std::string(tag) + "@example.org\n";
  text += "Subject: about " + std::string(tag) + "\n";
  text += extra_header;
  text += "\n";
  for (int i = 1; i <= body_lines; ++i) text += std::string(tag) + " line " + std::to_string(i) + "\n";
  return text;
}

namespace {
std::string Trimmed(const std::string& text) {
  // Only trailing spaces go; a text of spaces alone becomes empty.
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}
}  // namespace

std::vector<std::string> Summary(const MessageIndex& index) {
  std::vector<std::string> out;
  for (const MessageEntry& e : index.entries) {
    out.push_back(std::to_string(e.first_line) + "-" + std::to_string(e.last_line) + " " +
                  (e.read_flag ? "R" : "-") + (e.delete_mark ? "D" : "") + "|" +
                  Trimmed(e.from_text) + "|" + Trimmed(e.subject_text) + "|" + e.date_text);
  }
  return out;
}

}  // namespace pelk::mail::testing
