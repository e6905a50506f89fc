#pragma once
// Contacts into the book and the book out as vCards: the mapping between
// a contact's UTF-8 values and an entry's code page 437 fields of fixed
// widths, with counts of what did not fit.

#include <string>
#include <vector>

#include "namedeck/address_book.h"
#include "namedeck/contact.h"

namespace pelk::namedeck {

/// An entry for a contact: nickname, real name, phone, the organisation and
/// the address lines in the four address lines, the mailbox and the note as
/// the comments. Text becomes code page 437 ("?" for a character it lacks);
/// `cut` counts the values that were longer than their field, each further
/// address line and each address beyond the first.
AddressEntry EntryFor(const Contact& contact, int& cut);

struct ImportReport {
  int read = 0;        ///< contacts in the file
  int taken = 0;       ///< entries added to the book
  int duplicates = 0;  ///< skipped: the book already had the mailbox
  int cut = 0;         ///< values cut to their fields (EntryFor)
  bool full = false;   ///< the book filled up before the end
};

/// Appends the contacts to the book in their order. A contact whose mailbox
/// (blanks and letter case aside) is in the book already, or came earlier
/// in the file, is skipped; one without a mailbox is always taken. The
/// import stops when the book is full.
ImportReport ImportContacts(AddressBook& book, const std::vector<Contact>& contacts);

/// The whole book (entries beyond the capacity included) as vCard 4.0:
/// UTF-8, CR LF, lines folded at 75 octets. Reading it back with
/// ReadVCards and EntryFor gives the same entries.
std::string WriteVCards(const AddressBook& book);

}  // namespace pelk::namedeck
