#pragma once
// The fixed look of the address book program's form: where its fields lie
// and its screen texts, inside the form window it shares with broadcast
// (screen/form_layout.h). Rows are counted from the window's top row T.

#include <array>
#include <string_view>

#include "namedeck/address_entry.h"
#include "screen/form_layout.h"

namespace pelk::namedeck {

using screen::ColorPair;
using screen::kInsideRight;
using screen::kWindowHeight;

inline constexpr std::string_view kVersionStamp = "92.05.04";

// The banner's title; the rest of the window and its palette are the
// shared form window's (screen/form_layout.h).
inline constexpr std::string_view kBannerTitle = "NameDeck";

// The form.
inline constexpr std::string_view kFormTitle = "Personal Address Database";
inline constexpr int kVersionColumn = 66;
inline constexpr int kPositionColumn = 7;
inline constexpr std::string_view kKeyLine =
    "   F1=Help   F2=Add   F3=Quit   F4=Find   F5=Delete   F6=Edit   ";
inline constexpr std::string_view kEditLine =
    "   * Key in the required information, then press ENTER *   ";
inline constexpr int kKeyLineRow = 15;

struct Label {
  std::string_view text;
  int col;
  int row;  ///< below T
};
inline constexpr std::array<Label, 9> kLabels{{
    {"Nickname:", 10, 3},
    {"Real Name:", 40, 3},
    {"    Phone:", 40, 4},
    {"        Address:", 10, 6},
    {"               :", 10, 7},
    {"               :", 10, 8},
    {"               :", 10, 9},
    {"  Mailbox:", 10, 11},
    {" Comments:", 10, 12},
}};

/// The fields in the order Edit visits them, with where they are shown.
enum class Field { kNickname, kRealName, kPhone, kAddress1, kAddress2, kAddress3, kAddress4,
                   kMailbox, kComments };
enum class Input { kToolkit, kScrolling };

struct FieldPlace {
  Field field;
  int col;
  int row;        ///< below T
  int shown;      ///< columns shown in the form (and the scrolling field's width)
  int maximum;    ///< characters the field holds
  Input input;
};
inline constexpr std::array<FieldPlace, 9> kFields{{
    {Field::kNickname, 20, 3, 10, kNicknameWidth, Input::kToolkit},
    {Field::kRealName, 51, 3, 20, kRealNameWidth, Input::kScrolling},
    {Field::kPhone, 51, 4, 20, kPhoneWidth, Input::kToolkit},
    {Field::kAddress1, 27, 6, 33, kAddressWidth, Input::kToolkit},
    {Field::kAddress2, 27, 7, 33, kAddressWidth, Input::kToolkit},
    {Field::kAddress3, 27, 8, 33, kAddressWidth, Input::kToolkit},
    {Field::kAddress4, 27, 9, 33, kAddressWidth, Input::kToolkit},
    {Field::kMailbox, 21, 11, 50, kMailboxWidth, Input::kScrolling},
    {Field::kComments, 21, 12, 50, kCommentsWidth, Input::kToolkit},
}};

// The prompt box of Find and Delete.
inline constexpr int kPromptLeft = 11;
inline constexpr int kPromptRight = 69;
inline constexpr int kPromptTop = 14;     ///< below T
inline constexpr int kPromptBottom = 16;  ///< below T
inline constexpr int kPromptTextColumn = 13;
inline constexpr int kPromptRow = 15;     ///< below T
inline constexpr std::string_view kSearchPrompt = "Enter search text:";
inline constexpr int kSearchColumn = 32;
inline constexpr int kSearchWidth = 36;
inline constexpr std::string_view kDeletePrompt = "Do you want to remove this entry (Y/N)?";
inline constexpr int kDeleteCursorColumn = 53;

// Messages on the message row.
inline constexpr std::string_view kPleaseWait = " PLEASE WAIT ";
inline constexpr std::string_view kConvertPrompt =
    " Press ENTER to convert old Namedeck into new format ";
inline constexpr std::string_view kConverting =
    "    ** Converting old Namedeck into new format **    ";
inline constexpr std::string_view kPressAnyKey = " PRESS ANY KEY TO CONTINUE ";

// Messages of this system's own for what the DOS program never said.
inline constexpr std::string_view kInUseNotice =
    " Another NameDeck has this book open: changes are off ";
inline constexpr std::string_view kUnreadableNotice =
    " The book cannot be read: changes are off ";
inline constexpr std::string_view kReadOnlyNotice = " The book is read-only: changes are off ";
inline constexpr std::string_view kBookFullNotice = " The book is full: 100 entries ";
inline constexpr std::string_view kChangedOnDiskNotice =
    " The book was changed by someone else: NOT saved ";
inline constexpr std::string_view kSaveFailedNotice = " The book could NOT be saved: ";
inline constexpr std::string_view kPrintFailedNotice = " Could not print: ";

}  // namespace pelk::namedeck
