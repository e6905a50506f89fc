/*
 * Builds the station's identity from a fixed run of shell calls: the connection number, that
 * connection's login details, the server name, the node address, and last the full name, which
 * needs the login name fetched just before.
 */
#include "netware/identity.h"

namespace pelk::netware {

NetWareIdentity FetchNetWareIdentity(Shell& shell) {
  NetWareIdentity identity;
  identity.connection_number = GetConnectionNumber(shell);
  ConnectionInformation info = GetConnectionInformation(identity.connection_number, shell);
  identity.login_name = std::move(info.login_name);
  identity.object_id_text = std::move(info.object_id_text);
  identity.object_type = info.object_type;
  identity.login_time_text = std::move(info.login_time_text);
  identity.server_name = GetFileServerName(shell);
  identity.node_address_text = GetNodeAddress(shell);
  identity.full_name = GetUserFullName(identity.login_name, shell);
  return identity;
}

}  // namespace pelk::netware
