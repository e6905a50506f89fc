#pragma once
// Who and where the user is on the network, fetched once at start-up and
// kept for the run.

#include <cstdint>
#include <string>

#include "netware/shell_services.h"

namespace pelk::netware {

struct NetWareIdentity {
  int connection_number = 0;
  std::string login_name;             ///< empty when nobody is logged in
  std::string object_id_text = "0";   ///< names the user's mail directory
  uint16_t object_type = 0;
  std::string login_time_text;
  std::string server_name;
  std::string node_address_text;
  std::string full_name;              ///< empty without an IDENTIFICATION property
};

/// GetConnectionNumber, GetConnectionInformation for that number,
/// GetFileServerName, GetNodeAddress and GetUserFullName of the login name,
/// in that order.
NetWareIdentity FetchNetWareIdentity(Shell& shell = emu::ProcessShell());

}  // namespace pelk::netware
