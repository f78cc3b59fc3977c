// Linux's parallel-port driver. Its data, status and control requests carry
// raw register values, like inb/outb on the port itself.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/parport.h>
#include <linux/ppdev.h>

#include "port_ppdev.h"

namespace flix {

namespace {

// Control bit 5 switches the port's data direction; the lines never need it.
constexpr uint8_t kControlDirectionBit = 0x20;

class PpdevPort : public PortBackend {
 public:
  PpdevPort(int fd, uint8_t lpt) : fd_(fd), base_(LptBase(lpt)) {}
  ~PpdevPort() override {
    ioctl(fd_, PPRELEASE);
    close(fd_);
  }

  uint8_t ReadRegister(uint16_t address) override {
    unsigned char value = 0xFF;
    switch (address - base_) {
      case kDataOffset: ioctl(fd_, PPRDATA, &value); break;
      case kStatusOffset: ioctl(fd_, PPRSTATUS, &value); break;
      case kControlOffset: ioctl(fd_, PPRCONTROL, &value); break;
      default: break;
    }
    return value;
  }

  void WriteRegister(uint16_t address, uint8_t value) override {
    unsigned char raw = value;
    switch (address - base_) {
      case kDataOffset: ioctl(fd_, PPWDATA, &raw); break;
      case kControlOffset:
        raw = static_cast<unsigned char>(raw & ~kControlDirectionBit);
        ioctl(fd_, PPWCONTROL, &raw);
        break;
      default: break;
    }
  }

  void Wait(std::chrono::nanoseconds duration) override { SleepFor(duration); }

 private:
  int fd_;
  uint16_t base_;
};

std::string AccessHint(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return " (add your user to the lp group, e.g. sudo adduser $USER lp, and log in again)";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return " (load the parport_pc and ppdev modules, or name the device with "
             "SPI_PORT=ppdev:DEVICE)";
    case EBUSY:
      return " (another program holds the port)";
    default:
      return "";
  }
}

}  // namespace

PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt) {
  int fd = open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return {nullptr, "Cannot open " + device + ": " + std::strerror(err) + AccessHint(err)};
  }
  if (ioctl(fd, PPCLAIM) != 0) {
    int err = errno;
    close(fd);
    return {nullptr, "Cannot claim " + device + ": " + std::strerror(err) + AccessHint(err)};
  }
  return {std::make_unique<PpdevPort>(fd, lpt), "", lpt};
}

}  // namespace flix
