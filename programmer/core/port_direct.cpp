// SPDX-License-Identifier: MIT
// Raw I/O port access, for machines without the parallel-port driver.
#include "port_direct.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace flix {

namespace {

// Control bit 5 turns the data lines around for reading; the cable drives
// them, so it stays clear.
constexpr uint8_t kControlDirectionBit = 0x20;
// An ECP port's extended control register, 400H above the port.
constexpr uint16_t kEcrOffset = 0x402;
// Its idle reading: FIFO empty (bit 0), not full (bit 1).
constexpr uint8_t kEcrFifoBits = 0x03;
constexpr uint8_t kEcrFifoIdle = 0x01;
// PS/2 mode with the port's interrupts and DMA off, as Linux's parport
// driver sets it: the lines work as on a standard port.
constexpr uint8_t kEcrStandardMode = 0x34;
// AUTOFD: a control bit the cable does not use, toggled to tell an ECR
// from the control register showing through at the ECR's address.
constexpr uint8_t kControlAutofd = 0x02;

class DirectPort : public PortBackend {
 public:
  DirectPort(std::unique_ptr<DirectIo> io, uint16_t base, bool ecrPermitted, bool ecr,
             uint8_t savedEcr)
      : io_(std::move(io)), base_(base), ecrPermitted_(ecrPermitted), ecr_(ecr),
        savedEcr_(savedEcr) {}
  ~DirectPort() override {
    if (ecr_) io_->Out(savedEcr_, static_cast<uint16_t>(base_ + kEcrOffset));
    if (ecrPermitted_) io_->Permit(static_cast<uint16_t>(base_ + kEcrOffset), 1, false);
    io_->Permit(base_, 3, false);
  }

  uint8_t ReadRegister(uint16_t address) override {
    if (address < base_ || address > base_ + kControlOffset) return 0xFF;
    return io_->In(address);
  }
  void WriteRegister(uint16_t address, uint8_t value) override {
    if (address < base_ || address > base_ + kControlOffset) return;
    if (address == base_ + kControlOffset) value &= static_cast<uint8_t>(~kControlDirectionBit);
    io_->Out(value, address);
  }
  void Wait(std::chrono::nanoseconds duration) override { SleepFor(duration); }

 private:
  std::unique_ptr<DirectIo> io_;
  uint16_t base_;
  bool ecrPermitted_;
  bool ecr_;
  uint8_t savedEcr_;
};

// The parport driver that holds any of the port's registers, from
// /proc/ioports ("  0378-037a : parport0"); "" when none does.
std::string DriverHolding(const std::string& owners, uint16_t base) {
  std::istringstream lines(owners);
  for (std::string line; std::getline(lines, line);) {
    unsigned from = 0, to = 0;
    char name[64] = "";
    if (std::sscanf(line.c_str(), " %x-%x : %63s", &from, &to, name) != 3) continue;
    if (to < base || from > static_cast<unsigned>(base + kControlOffset)) continue;
    if (std::strncmp(name, "parport", 7) == 0) return name;
  }
  return "";
}

// Whether an ECR answers at base + 402H. Reads before it writes, and writes
// only AUTOFD, which the cable leaves unconnected, until it is sure.
bool EcrPresent(DirectIo& io, uint16_t base, uint8_t& savedEcr) {
  const auto control = static_cast<uint16_t>(base + kControlOffset);
  const auto ecr = static_cast<uint16_t>(base + kEcrOffset);
  savedEcr = io.In(ecr);
  if ((savedEcr & kEcrFifoBits) != kEcrFifoIdle) return false;
  // A port that decodes ten address bits shows its control register there.
  const uint8_t controlValue = io.In(control);
  io.Out(static_cast<uint8_t>(controlValue ^ kControlAutofd), control);
  const bool mirrors = (io.In(ecr) & kControlAutofd) != (savedEcr & kControlAutofd);
  io.Out(controlValue, control);
  if (mirrors) return false;
  io.Out(kEcrStandardMode, ecr);
  if (io.In(ecr) == (kEcrStandardMode | kEcrFifoIdle)) return true;
  io.Out(savedEcr, ecr);
  return false;
}

#if defined(__x86_64__) || defined(__i386__)
class MachineDirect : public DirectIo {
 public:
  int Permit(uint16_t from, uint16_t count, bool on) override { return ioperm(from, count, on); }
  uint8_t In(uint16_t address) override { return inb(address); }
  void Out(uint8_t value, uint16_t address) override { outb(value, address); }
  std::string IoPortOwners() override {
    std::ifstream in("/proc/ioports");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};
#endif

}  // namespace

std::unique_ptr<DirectIo> MachineDirectIo() {
#if defined(__x86_64__) || defined(__i386__)
  return std::make_unique<MachineDirect>();
#else
  return nullptr;
#endif
}

PortOpening OpenDirectPort(uint8_t lpt) { return OpenDirectPort(lpt, MachineDirectIo()); }

PortOpening OpenDirectPort(uint8_t lpt, std::unique_ptr<DirectIo> io) {
  if (!io) return {nullptr, "SPI_PORT=direct: raw I/O port access exists only on x86; use ppdev"};
  const uint16_t base = LptBase(lpt);
  char range[32];
  std::snprintf(range, sizeof range, "0x%03X-0x%03X", base, base + 2);
  // The driver would change the registers under the programmer's hands.
  if (std::string driver = DriverHolding(io->IoPortOwners(), base); !driver.empty()) {
    return {nullptr, std::string("Cannot use I/O ports ") + range + ": the kernel's " + driver +
                         " driver holds them; use it with SPI_PORT=ppdev:/dev/" + driver +
                         " (or unload lp, ppdev and parport_pc)"};
  }
  if (io->Permit(base, 3, true) != 0) {
    int err = errno;
    std::string hint = (err == EPERM || err == EACCES)
                           ? " (run as root or grant the program CAP_SYS_RAWIO)"
                           : "";
    return {nullptr, std::string("Cannot access I/O ports ") + range + ": " +
                         std::strerror(err) + hint};
  }
  const auto control = static_cast<uint16_t>(base + kControlOffset);
  io->Out(static_cast<uint8_t>(io->In(control) & ~kControlDirectionBit), control);
  // Without access to the ECR's range the port is taken as a standard one.
  const bool ecrPermitted = io->Permit(static_cast<uint16_t>(base + kEcrOffset), 1, true) == 0;
  uint8_t savedEcr = 0;
  const bool ecr = ecrPermitted && EcrPresent(*io, base, savedEcr);
  return {std::make_unique<DirectPort>(std::move(io), base, ecrPermitted, ecr, savedEcr), "",
          lpt};
}

}  // namespace flix
