// SPDX-License-Identifier: MIT
#include "gpio_test_board.h"

#include <algorithm>

#include "gpio_options.h"
#include "port_gpio.h"

namespace flix {

namespace {

constexpr std::size_t Index(CableLine line) { return static_cast<std::size_t>(line); }

class BoardLines : public GpioLines {
 public:
  BoardLines(std::shared_ptr<GpioBoard> board, const GpioLineRequest& request)
      : board_(std::move(board)), offsets_(request.offsets) {
    for (std::size_t i = 0; i < kCable.size(); ++i) {
      auto line = static_cast<CableLine>(i);
      if (!IsInput(line)) Reach(line, request.initialLevels[i]);
    }
  }
  ~BoardLines() override { board_->log.push_back("release"); }

  void Set(CableLine line, bool level) override {
    board_->log.push_back("set " + std::string(GpioLineName(line)) + (level ? " 1" : " 0"));
    Reach(line, level);
  }

  // A line that reaches no output of the chip floats high.
  bool Get(CableLine line) override {
    const BoardWire* wire = board_->WireAt(offsets_[Index(line)]);
    if (!wire || wire->pin != CableLine::MISO) return true;
    return board_->sim.chip.Miso(board_->sim.nowNs) != wire->inverted;
  }

  void Wait(std::chrono::nanoseconds duration) override { board_->sim.Wait(duration); }
  std::chrono::nanoseconds Now() const override { return board_->sim.Now(); }

 private:
  // Puts `level` on the GPIO line requested for `line`, and on the chip's
  // pin it is wired to, if any.
  void Reach(CableLine line, bool level) {
    const BoardWire* wire = board_->WireAt(offsets_[Index(line)]);
    if (wire && !IsInput(wire->pin)) board_->Drive(wire->pin, level != wire->inverted);
  }

  std::shared_ptr<GpioBoard> board_;
  PerLine<unsigned> offsets_;
};

class BoardBusPort : public PortBackend {
 public:
  BoardBusPort(std::unique_ptr<PortBackend> port, std::shared_ptr<GpioBoard> board)
      : port_(std::move(port)), board_(std::move(board)) {}

  uint8_t ReadRegister(uint16_t address) override {
    board_->sim.nowNs += kSimPortAccessNs;
    return port_->ReadRegister(address);
  }
  void WriteRegister(uint16_t address, uint8_t value) override {
    board_->sim.nowNs += kSimPortAccessNs;
    port_->WriteRegister(address, value);
  }
  void Wait(std::chrono::nanoseconds duration) override { port_->Wait(duration); }
  std::chrono::nanoseconds Now() const override { return port_->Now(); }
  void Save() override { board_->sim.Save(); }

 private:
  std::unique_ptr<PortBackend> port_;
  std::shared_ptr<GpioBoard> board_;
};

}  // namespace

void GpioBoard::Drive(CableLine pin, bool level) {
  bool wasReleased = pins[Index(CableLine::RESET)];
  pins[Index(pin)] = level;
  bool released = pins[Index(CableLine::RESET)];
  sim.chip.Drive(released, pins[Index(CableLine::SCK)], pins[Index(CableLine::MOSI)], sim.nowNs);
  // As the simulated cable does: each release keeps the image current.
  if (!wasReleased && released) sim.Save();
}

const BoardWire* GpioBoard::WireAt(unsigned offset) const {
  auto wire = std::find_if(wiring.begin(), wiring.end(),
                           [&](const BoardWire& w) { return w.offset == offset; });
  return wire == wiring.end() ? nullptr : &*wire;
}

GpioLinesOpening OpenBoardLines(const std::shared_ptr<GpioBoard>& board,
                                const GpioLineRequest& request) {
  board->requests.push_back(request);
  if (board->openError != 0) return {nullptr, {GpioFault::Kind::OpenChip, board->openError}};
  for (std::size_t i = 0; i < kCable.size(); ++i) {
    auto line = static_cast<CableLine>(i);
    if (request.offsets[i] >= board->chipLines) {
      return {nullptr, {GpioFault::Kind::NoSuchLine, 0, line, board->chipLines}};
    }
    if (auto held = board->held.find(request.offsets[i]); held != board->held.end()) {
      return {nullptr, {GpioFault::Kind::LineBusy, 0, line, 0, held->second}};
    }
  }
  if (board->requestError != 0) return {nullptr, {GpioFault::Kind::Request, board->requestError}};
  return {std::make_unique<BoardLines>(board, request), {}};
}

PortOpening OpenBoardPort(std::string_view options, const std::string& consumer,
                          const std::shared_ptr<GpioBoard>& board) {
  PortOpening opening = OpenGpioPort(options, consumer, [&](const GpioLineRequest& request) {
    return OpenBoardLines(board, request);
  });
  if (opening.port) opening.port = std::make_unique<BoardBusPort>(std::move(opening.port), board);
  return opening;
}

}  // namespace flix
