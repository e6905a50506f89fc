#pragma once
// The in-memory address book: up to 100 entries in the order they were
// added, and the current position (the entry on the screen).

#include <string_view>
#include <vector>

#include "namedeck/address_entry.h"

namespace pelk::namedeck {

inline constexpr int kBookCapacity = 100;

class AddressBook {
 public:
  /// One entry, the sample, current.
  AddressBook();

  /// Entries 1 to count(); 0 to 100.
  int count() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  bool full() const { return count() >= kBookCapacity; }
  /// 1 to count(), or 0 while the book is empty.
  int current() const { return current_; }
  /// Entry n, 1 <= n <= count().
  const AddressEntry& entry(int n) const;
  AddressEntry& entry(int n);
  /// The current entry; only while the book is not empty.
  const AddressEntry& Current() const { return entry(current_); }
  AddressEntry& Current() { return entry(current_); }

  /// Entries of a file beyond the hundredth. They are not shown or
  /// searched, but Save writes them back after the book, so that loading
  /// and saving a large file loses nothing.
  const std::vector<AddressEntry>& beyond_capacity() const { return beyond_; }

  /// Replaces every entry (the first 100 of `entries`; the rest are kept
  /// beyond the capacity). The current position stays, within 1 to count().
  void Replace(std::vector<AddressEntry> entries);

  /// Appends an empty entry and makes it current. A full book is left
  /// unchanged and false comes back.
  bool AddBlank();
  /// Removes the current entry; the entries after it move up one place and
  /// the position stays, or becomes the new last entry. Nothing happens to
  /// an empty book.
  void DeleteCurrent();
  /// Moves forward, without wrapping, to the next entry whose real name,
  /// nickname, comments, phone and address lines joined without separators,
  /// or whose mailbox, hold `text` (letters a-z compared in upper case).
  /// When nothing matches the position ends on the last entry. True when an
  /// entry matched.
  bool FindNext(std::string_view text);

  void MoveNext();
  void MovePrevious();
  void MoveFirst();
  void MoveLast();

 private:
  std::vector<AddressEntry> entries_;
  std::vector<AddressEntry> beyond_;
  int current_ = 0;
};

}  // namespace pelk::namedeck
