#pragma once
// The fixed look of broadcast inside the form window it shares with the
// address book program (screen/form_layout.h): its texts and where they
// stand. Rows are counted from the window's top row T.

#include <array>
#include <string_view>

#include "screen/form_layout.h"

namespace pelk::broadcast {

using screen::ColorPair;

// The banner and the window.
inline constexpr std::string_view kBannerTitle = "Broadcast";
inline constexpr int kUserColumn = 3;
inline constexpr int kHostEndColumn = 78;
inline constexpr std::string_view kTitle = "Multiple Message Broadcast Utility";
inline constexpr std::string_view kMaker = "Novell";
inline constexpr int kMakerColumn = 7;
inline constexpr std::string_view kVersionStamp = "v91.03.08";
inline constexpr int kVersionColumn = 65;
inline constexpr int kTitleRow = 1;
inline constexpr int kUpperRuleRow = 2;
inline constexpr int kLowerRuleRow = 8;

/// Shown on the message row while MAILER.CFG is read, in its own colours.
inline constexpr std::string_view kReadingConfiguration = " Reading Configuration... ";
inline constexpr ColorPair kReadingColors{screen::kBlack, screen::kLightGray};

// The three prompts: labels at column 10, fields of 50 at column 20.
inline constexpr int kLabelColumn = 10;
inline constexpr int kFieldColumn = 20;
inline constexpr int kFieldWidth = 50;
inline constexpr int kMessageRow = 4;
inline constexpr int kUserListRow = 5;
inline constexpr int kSubjectRow = 6;
inline constexpr std::string_view kMessageLabel = " Message:";
inline constexpr std::string_view kUserListLabel = "Userlist:";
inline constexpr std::string_view kSubjectLabel = " Subject:";
inline constexpr std::string_view kNoUserList = "Can not find the userlist file";

/// A help text: its column and its lines from row T+10 on (an empty
/// pointer leaves a row as it is).
struct HelpText {
  int col;
  std::array<const char*, 5> lines;  ///< rows T+10 to T+14
};
inline constexpr HelpText kMessageHelp{
    10,
    {"Type in the name of the DOS file that contains your pre-typed",
     "message.  If you just hit return, you will be placed into the",
     "editor so that you can compose a new message.", nullptr, "Example: C:\\SECT1\\MEMO.TXT"}};
inline constexpr HelpText kUserListHelp{
    9,
    {"Type in the name of the DOS file that contains a list of USERIDS.",
     "Each USERID in the list will receive a copy of this message.   ",
     "You can not broadcast a message unless you specify an userlist.", nullptr,
     "Example: C:\\STAFF.LST           "}};
inline constexpr HelpText kSubjectHelp{
    9,
    {"Type in the subject of this message.  This is optional, and you  ",
     "could just press ENTER to ignore.                              ",
     "                                                               ",
     "Example: Staff meeting in Room 40 at 10:00am",
     "                                                               "}};
inline constexpr int kHelpFirstRow = 10;

// The lower part of the window: the count, the description and the
// confirmation. Blanking covers columns 9 to 72.
inline constexpr int kBlankLeft = 9;
inline constexpr int kBlankRight = 72;
inline constexpr int kTextColumn = 10;
inline constexpr int kCountRow = 10;
inline constexpr int kDescriptionRow = 12;
inline constexpr int kNoticeRow = 13;
inline constexpr int kConfirmRow = 14;
inline constexpr std::string_view kCountStart = "Messages will be sent to ";
inline constexpr std::string_view kCountEnd = " users.";
inline constexpr std::string_view kDescriptionLabel = "List Description: ";
inline constexpr std::string_view kListNameLabel = "List name: ";
inline constexpr std::string_view kOkToSend = "OK to send? ";
inline constexpr std::string_view kChoices = " Yes, No, or Edit";
inline constexpr int kChoicesColumn = 25;
inline constexpr std::string_view kPleaseWait = " Please Wait ";
/// "Sending message #" lines are padded and cut to this width.
inline constexpr int kSendingWidth = 65;
inline constexpr std::string_view kSending = "Sending message #";

// Why a "Y" does not send: messages of this system's own, on row T+13.
inline constexpr std::string_view kNoMessageFile = "Can not find the message file";
inline constexpr std::string_view kEmptyMessageFile = "The message file is empty";
inline constexpr std::string_view kEditorDidNotRun = "The editor did not run";

// The box shown when the user has no MAILER.CFG, at fixed places in black
// on light grey whatever the screen.
inline constexpr ColorPair kBoxColors{screen::kBlack, screen::kLightGray};
inline constexpr int kBoxLeft = 10;
inline constexpr int kBoxRight = 70;
inline constexpr int kBoxTop = 5;
inline constexpr int kBoxBottom = 17;
inline constexpr int kBoxTitleRow = 6;
inline constexpr int kBoxMakerColumn = 12;
inline constexpr int kBoxVersionColumn = 60;
inline constexpr int kBoxRuleRow = 7;
inline constexpr std::string_view kNoConfiguration = " No Configuration file! ";
inline constexpr int kNoConfigurationRow = 9;
inline constexpr int kBoxTextColumn = 12;
inline constexpr int kBoxTextRow = 11;
inline constexpr std::array<std::string_view, 4> kBoxText{
    "   Sorry, but you have not setup your workstation.",
    "   You must run MAIL, then select CONFIGURE to setup",
    "   your system.  Once you have configured your machine,",
    "   you will be able to send BROADCAST messages."};
inline constexpr std::string_view kPressEnter = " Press Enter to continue ";
inline constexpr int kPressEnterRow = 17;

}  // namespace pelk::broadcast
