/*
 * Adapts the mailer's ShellServices interface to the NetWare shell layer: each call forwards to
 * the matching netware function on the held shell. Semaphore handles are packed into one 32-bit
 * number on open and unpacked again for examine and close.
 */
#pragma once
// The mailer's shell services over the NetWare shell layer.

#include "mail/shell_services.h"
#include "netware/shell_services.h"

namespace pelk::mail {

class NetWareShell : public ShellServices {
 public:
  explicit NetWareShell(netware::Shell& shell) : shell_(shell) {}

  Opened OpenSemaphore(std::string_view name, int initial_value) override;
  int ExamineOpenCount(uint32_t handle) override;
  void CloseSemaphore(uint32_t handle) override;
  int GetBroadcastMode() override { return netware::GetBroadcastMode(shell_); }
  void SetBroadcastMode(int mode) override { netware::SetBroadcastMode(mode, shell_); }
  void PurgeErasedFiles() override { (void)netware::PurgeErasedFiles(shell_); }
  std::string GetBroadcastMessage() override { return netware::GetBroadcastMessage(shell_); }
  std::string GetUserFullName(std::string_view login_name) override {
    return netware::GetUserFullName(login_name, shell_);
  }

 private:
  // Held by reference, so the shell given to the constructor must outlive this object.
  netware::Shell& shell_;
};

}  // namespace pelk::mail
