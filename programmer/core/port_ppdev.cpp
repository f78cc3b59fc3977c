// SPDX-License-Identifier: MIT
// Linux's parallel-port driver. Its data, status and control requests carry
// raw register values, like inb/outb on the port itself. Every request is
// checked: a port that fails shows it in Fault, and the core stops the run.
#include "port_ppdev.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <linux/parport.h>
#include <linux/ppdev.h>

#include "interrupt.h"

namespace flix {

namespace {

// Control bit 5 switches the port's data direction; the lines never need it.
constexpr uint8_t kControlDirectionBit = 0x20;

struct RegisterRequests {
  uint16_t offset;
  unsigned long read;
  const char* readName;
  unsigned long write;  // 0: the register cannot be written
  const char* writeName;
};
constexpr RegisterRequests kRegisterRequests[] = {
    {kDataOffset, PPRDATA, "PPRDATA", PPWDATA, "PPWDATA"},
    {kStatusOffset, PPRSTATUS, "PPRSTATUS", 0, ""},
    {kControlOffset, PPRCONTROL, "PPRCONTROL", PPWCONTROL, "PPWCONTROL"},
};

const RegisterRequests* RequestsAt(uint16_t offset) {
  for (const RegisterRequests& entry : kRegisterRequests) {
    if (entry.offset == offset) return &entry;
  }
  return nullptr;
}

class PpdevPort : public PortBackend {
 public:
  PpdevPort(std::unique_ptr<PpdevIo> io, int fd, std::string device, uint8_t lpt)
      : io_(std::move(io)), fd_(fd), device_(std::move(device)), base_(LptBase(lpt)) {}
  ~PpdevPort() override {
    // Nothing is left to do if the driver refuses: closing releases it too.
    io_->Control(fd_, PPRELEASE, nullptr);
    io_->Close(fd_);
  }

  uint8_t ReadRegister(uint16_t address) override {
    const RegisterRequests* requests = RequestsAt(static_cast<uint16_t>(address - base_));
    unsigned char value = 0xFF;
    if (requests && io_->Control(fd_, requests->read, &value) != 0) {
      Failed(requests->readName);
      value = 0xFF;
    }
    return value;
  }

  void WriteRegister(uint16_t address, uint8_t value) override {
    const RegisterRequests* requests = RequestsAt(static_cast<uint16_t>(address - base_));
    if (!requests || requests->write == 0) return;
    unsigned char raw = value;
    if (requests->offset == kControlOffset) {
      raw = static_cast<unsigned char>(raw & ~kControlDirectionBit);
    }
    if (io_->Control(fd_, requests->write, &raw) != 0) Failed(requests->writeName);
  }

  void Wait(std::chrono::nanoseconds duration) override { SleepFor(duration); }

  std::string Fault() const override { return fault_; }

 private:
  void Failed(const char* request) {
    if (fault_.empty()) {
      fault_ = "I/O on " + device_ + " failed (" + request + "): " + std::strerror(errno);
    }
  }

  std::unique_ptr<PpdevIo> io_;
  int fd_;
  std::string device_;
  uint16_t base_;
  std::string fault_;  // the first request that failed
};

class MachinePpdev : public PpdevIo {
 public:
  int Open(const std::string& device) override { return open(device.c_str(), O_RDWR | O_CLOEXEC); }
  int Control(int fd, unsigned long request, void* argument) override {
    return ioctl(fd, request, argument);
  }
  void Close(int fd) override { close(fd); }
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

extern "C" void OnClaimTick(int) {}

// PPCLAIM sleeps for as long as another program holds the port. A ticking
// alarm wakes it to look at the clock; a tick just before the request is
// made is followed by the next one. Returns 0, or -1 with errno set
// (ETIMEDOUT when the port stayed busy).
int ClaimWithin(PpdevIo& io, int fd, std::chrono::milliseconds wait) {
  struct sigaction tick {}, savedAction {};
  tick.sa_handler = OnClaimTick;
  sigemptyset(&tick.sa_mask);
  tick.sa_flags = 0;  // no SA_RESTART: the tick ends the sleeping request
  sigaction(SIGALRM, &tick, &savedAction);
  itimerval ticking{}, savedTimer{};
  ticking.it_interval.tv_usec = 50'000;
  ticking.it_value.tv_usec = 50'000;
  setitimer(ITIMER_REAL, &ticking, &savedTimer);

  const auto deadline = std::chrono::steady_clock::now() + wait;
  int result = 0;
  while ((result = io.Control(fd, PPCLAIM, nullptr)) != 0 && errno == EINTR &&
         !InterruptRequested()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      errno = ETIMEDOUT;
      break;
    }
  }
  int err = errno;
  setitimer(ITIMER_REAL, &savedTimer, nullptr);
  sigaction(SIGALRM, &savedAction, nullptr);
  errno = err;
  return result;
}

}  // namespace

std::unique_ptr<PpdevIo> MachinePpdevIo() { return std::make_unique<MachinePpdev>(); }

PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt) {
  return OpenPpdevPort(device, lpt, MachinePpdevIo());
}

PortOpening OpenPpdevPort(const std::string& device, uint8_t lpt, std::unique_ptr<PpdevIo> io,
                          std::chrono::milliseconds claimWait) {
  int fd = io->Open(device);
  if (fd < 0) {
    int err = errno;
    return {nullptr, "Cannot open " + device + ": " + std::strerror(err) + AccessHint(err)};
  }
  if (ClaimWithin(*io, fd, claimWait) != 0) {
    int err = errno;
    io->Close(fd);
    if (err == ETIMEDOUT) {
      return {nullptr, "Cannot claim " + device +
                           ": another program holds the port (still busy after " +
                           std::to_string(claimWait.count()) + " ms); end it and try again"};
    }
    return {nullptr, "Cannot claim " + device + ": " + std::strerror(err) + AccessHint(err)};
  }
  return {std::make_unique<PpdevPort>(std::move(io), fd, device, lpt), "", lpt};
}

}  // namespace flix
