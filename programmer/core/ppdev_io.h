// SPDX-License-Identifier: MIT
// The system calls of the ppdev backend (Linux's /dev/parportN), behind a
// small interface so that the tests can stand in for the driver.
#pragma once

#include <memory>
#include <string>

namespace flix {

class PpdevIo {
 public:
  virtual ~PpdevIo() = default;
  // open(device, O_RDWR): a descriptor, or -1 with errno set.
  virtual int Open(const std::string& device) = 0;
  // ioctl: 0, or -1 with errno set.
  virtual int Control(int fd, unsigned long request, void* argument) = 0;
  virtual void Close(int fd) = 0;
};

std::unique_ptr<PpdevIo> MachinePpdevIo();

}  // namespace flix
