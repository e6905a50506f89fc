#pragma once
// The fixed look of the address book program: its colours, where its
// window, form and fields lie, and its screen texts. Rows are counted from
// the window's top row T.

#include <array>
#include <string_view>

#include "namedeck/address_entry.h"
#include "screen/palette.h"

namespace pelk::namedeck {

using screen::ColorPair;

inline constexpr std::string_view kVersionStamp = "92.05.04";

struct DeckPalette {
  ColorPair normal;  ///< frame, labels, position, key line, prompt boxes
  ColorPair title;
  ColorPair data;    ///< field values, help text, search input
  ColorPair input;   ///< fields being edited, the message row
  ColorPair banner;  ///< top box, background fill, clock
  ColorPair shadow;
  bool has_shadow = false;  ///< colour mode with the banner only
};

inline constexpr DeckPalette kDeckColors{
    .normal = {screen::kBlue, screen::kLightGray},
    .title = {screen::kWhite, screen::kLightGray},
    .data = {screen::kBlack, screen::kLightGray},
    .input = {screen::kYellow, screen::kRed},
    .banner = {screen::kCyan, screen::kBlue},
    .shadow = {screen::kDarkGray, screen::kBlack},
    .has_shadow = true,
};

inline constexpr DeckPalette kDeckMono{
    .normal = {screen::kLightGray, screen::kBlack},
    .title = {screen::kWhite, screen::kBlack},
    .data = {screen::kLightGray, screen::kBlack},
    .input = {screen::kBlack, screen::kLightGray},
    .banner = {screen::kLightGray, screen::kBlack},
};

// The window: columns 5-75, rows T to T+17; its bottom frame line is the
// message row.
inline constexpr int kWindowLeft = 5;
inline constexpr int kWindowRight = 75;
inline constexpr int kWindowHeight = 17;  ///< T+17 is the bottom line
inline constexpr int kInsideLeft = 6;
inline constexpr int kInsideRight = 74;

/// T: 6 on a screen of at most 25 rows, else 10.
constexpr int WindowTop(int screen_rows) { return screen_rows <= 25 ? 6 : 10; }

// The banner.
inline constexpr int kBannerRows = 4;
inline constexpr unsigned char kBackgroundChar = 177;  // light shade
inline constexpr int kShadowLeft = 7;
inline constexpr int kShadowRight = 76;
inline constexpr std::string_view kBannerTitle = "NameDeck";
inline constexpr int kClockColumn = 71;
inline constexpr int kClockRow = 3;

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
inline constexpr std::string_view kBookFullNotice = " The book is full: 100 entries ";
inline constexpr std::string_view kChangedOnDiskNotice =
    " The book was changed by someone else: NOT saved ";
inline constexpr std::string_view kSaveFailedNotice = " The book could NOT be saved: ";
inline constexpr std::string_view kPrintFailedNotice = " Could not print: ";

}  // namespace pelk::namedeck
