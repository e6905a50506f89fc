/*
 * Checks the composed From: and Reply-to: lines over four force and name cases. Also checks, on a
 * headless console, that the gateway line appears only when forced and in exchanged colours.
 */
#include "mail/addresses/gateway.h"

#include <gtest/gtest.h>

#include "platform/console/headless.h"

namespace pelk::mail {
namespace {

// Fixed user and gateway identities; GW-REPLY is empty, so every forced case expects no Reply-to
// line.
config::Configuration Config(const char* force, const char* realname, const char* gw_realname) {
  config::Configuration c;
  c.user = "jsmith";
  c.host = "pelk.test";
  c.realname = realname;
  c.reply = "me@home.org";
  c.gw_user = "john";
  c.gw_host = "gate.org";
  c.gw_realname = gw_realname;
  c.gw_reply = "";
  c.gw_gate = "UUCP";
  c.gw_force = force;
  return c;
}

TEST(Gateway, ReplacesTheSenderOnlyWhenForced) {
  // The third case shows an empty gateway name giving two blanks before "<". The fourth shows that
  // "yes" does not force the gateway.
  struct Case {
    const char* force;
    const char* realname;
    const char* gw_realname;
    const char* from;
    std::optional<std::string> reply_to;
  } cases[] = {
      {"N", "John Smith", "J", "From: \"John Smith\" <jsmith@pelk.test>", "Reply-to: me@home.org"},
      {"N", "", "J", "From:  <jsmith@pelk.test>", "Reply-to: me@home.org"},
      {"Y", "John Smith", "", "From:  <john@gate.org>", std::nullopt},
      {"yes", "John Smith", "J", "From: \"John Smith\" <jsmith@pelk.test>",
       "Reply-to: me@home.org"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.force) + "/" + c.realname);
    config::Configuration config = Config(c.force, c.realname, c.gw_realname);
    EXPECT_EQ(ComposeFromLine(config), c.from);
    EXPECT_EQ(ComposeReplyToLine(config), c.reply_to);
  }
}

TEST(Gateway, ShowsItsLineInExchangedColours) {
  console::Console console(std::make_unique<console::HeadlessBackend>());
  toolkit::Toolkit toolkit(console);
  ShowGatewayLine(toolkit, {7, 1}, Config("N", "", ""));
  // Column 33 lies inside the span the forced line occupies, so nothing may be written there while
  // the gateway is off.
  EXPECT_FALSE(console.screen().Written(33, 21));
  ShowGatewayLine(toolkit, {7, 1}, Config("Y", "", ""));
  const std::string text = " GATEWAY: UUCP ";
  // For the 15-character text this is (79 - 15) / 2 = 32, so the characters are expected at
  // columns 32 to 46.
  const int col = (79 - static_cast<int>(text.size())) / 2;  // 0-based
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    console::Cell cell = console.screen().Get(col + i, 21);
    EXPECT_EQ(cell.ch, static_cast<uint8_t>(text[i]));
    // Colors is {fg, bg}, so normal is fg 7 on bg 1, and the exchange gives fg 1 on bg 7.
    EXPECT_EQ(cell.attr.Fg(), 1);
    EXPECT_EQ(cell.attr.Bg(), 7);
  }
}

}  // namespace
}  // namespace pelk::mail
