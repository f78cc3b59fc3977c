// Raw I/O port access, for machines without the parallel-port driver.
#include <cerrno>
#include <cstring>

#include "port_direct.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace flix {

#if defined(__x86_64__) || defined(__i386__)

namespace {

class DirectPort : public PortBackend {
 public:
  explicit DirectPort(uint8_t lpt) : base_(LptBase(lpt)) {}
  ~DirectPort() override { ioperm(base_, 3, 0); }

  uint8_t ReadRegister(uint16_t address) override {
    if (address < base_ || address > base_ + kControlOffset) return 0xFF;
    return inb(address);
  }
  void WriteRegister(uint16_t address, uint8_t value) override {
    if (address < base_ || address > base_ + kControlOffset) return;
    outb(value, address);
  }
  void Wait(std::chrono::nanoseconds duration) override { SleepFor(duration); }

 private:
  uint16_t base_;
};

}  // namespace

PortOpening OpenDirectPort(uint8_t lpt) {
  uint16_t base = LptBase(lpt);
  if (ioperm(base, 3, 1) != 0) {
    int err = errno;
    char range[32];
    std::snprintf(range, sizeof range, "0x%03X-0x%03X", base, base + 2);
    std::string hint = (err == EPERM || err == EACCES)
                           ? " (run as root or grant the program CAP_SYS_RAWIO)"
                           : "";
    return {nullptr, std::string("Cannot access I/O ports ") + range + ": " +
                         std::strerror(err) + hint};
  }
  return {std::make_unique<DirectPort>(lpt), "", lpt};
}

#else

PortOpening OpenDirectPort(uint8_t) {
  return {nullptr, "SPI_PORT=direct: raw I/O port access exists only on x86; use ppdev"};
}

#endif

}  // namespace flix
