/*
 * Keeps the book's entries in a vector together with a 1-based current position. Each operation
 * holds that position within 1 to count(), and it is 0 only while the book is empty. Entries past
 * the capacity handed to Replace are held apart in beyond_.
 */
#include "namedeck/address_book.h"

#include "namedeck/ascii_text.h"

#include <cassert>
#include <string>

namespace pelk::namedeck {
namespace {

// An empty search text occurs in every text that is not empty.
bool Holds(std::string_view text, const std::string& folded_search) {
  // Needed because an empty search is found at position 0 even in an empty string.
  if (text.empty()) return false;
  return AsciiUpper(text).find(folded_search) != std::string::npos;
}

std::string JoinedFields(const AddressEntry& e) {
  // No separators, so a search can match across fields: real name "Ann" and nickname "ie" join to
  // "ANNIE", which holds "NNIE".
  std::string joined = e.real_name.str() + e.nickname.str() + e.comments.str() + e.phone.str();
  for (const auto& line : e.address) joined += line.str();
  return joined;
}

}  // namespace

AddressEntry SampleEntry() {
  AddressEntry sample;
  sample.nickname = "sample";
  sample.real_name = "Sample Entry";
  sample.phone = "555-0100";
  sample.address[0] = "Replace or delete this entry";
  sample.mailbox = "sample@example.com";
  sample.comments = "Add your own entries with the Add command";
  return sample;
}

AddressBook::AddressBook() : entries_{SampleEntry()}, current_(1) {}

const AddressEntry& AddressBook::entry(int n) const {
  assert(n >= 1 && n <= count());
  return entries_[static_cast<std::size_t>(n - 1)];
}

AddressEntry& AddressBook::entry(int n) {
  assert(n >= 1 && n <= count());
  return entries_[static_cast<std::size_t>(n - 1)];
}

void AddressBook::Replace(std::vector<AddressEntry> entries) {
  beyond_.clear();
  // Of 105 entries, 1-100 stay and 101-105 move to beyond_; it is cleared first so an earlier
  // file's rest is not kept.
  if (entries.size() > static_cast<std::size_t>(kBookCapacity)) {
    beyond_.assign(entries.begin() + kBookCapacity, entries.end());
    entries.resize(kBookCapacity);
  }
  entries_ = std::move(entries);
  // An empty book's position 0 becomes 1; a shorter list pulls the position back to the new last
  // entry, or to 0 when the list is empty.
  if (current_ < 1) current_ = 1;
  if (current_ > count()) current_ = count();
}

bool AddressBook::AddBlank() {
  if (full()) return false;
  entries_.emplace_back();
  current_ = count();
  return true;
}

void AddressBook::DeleteCurrent() {
  if (empty()) return;
  entries_.erase(entries_.begin() + (current_ - 1));
  if (current_ > count()) current_ = count();
}

bool AddressBook::FindNext(std::string_view text) {
  const std::string search = AsciiUpper(text);
  // Starts after the current entry, so repeated calls step through the matches without finding the
  // same one twice.
  while (current_ < count()) {
    ++current_;
    const AddressEntry& e = Current();
    if (Holds(JoinedFields(e), search) || Holds(e.mailbox.view(), search)) return true;
  }
  return false;
}

void AddressBook::MoveNext() {
  if (current_ < count()) ++current_;
}

void AddressBook::MovePrevious() {
  if (current_ > 1) --current_;
}

void AddressBook::MoveFirst() {
  if (!empty()) current_ = 1;
}

void AddressBook::MoveLast() { current_ = count(); }

}  // namespace pelk::namedeck
