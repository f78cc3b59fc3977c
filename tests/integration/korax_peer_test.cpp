// SPDX-License-Identifier: MIT
// korax against independent tools: the same instructions assembled by as31
// and sdas8051 must give the same bytes, and a complete program must program
// into the simulated chip with dp53.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "korax_e2e.h"

namespace korax {
namespace {

using e2e::RunPeer;
using kit::test::OnPath;
using kit::test::TempDir;

using Image = std::map<uint16_t, uint8_t>;

Image ImageOf(const std::string& hex) {
  Image image;
  for (const auto& record : kit::test::ParseIntelHex(hex)) {
    if (record.type != 0) continue;
    for (size_t i = 0; i < record.data.size(); ++i)
      image[static_cast<uint16_t>(record.address + i)] = record.data[i];
  }
  return image;
}

// --- The instruction set in the notation of each assembler ------------------

// How an assembler writes what differs between them.
struct Syntax {
  const char* header;
  const char* org;  // printf format of an org line, with the address
  const char* footer;
  bool hexSuffix;       // 0ABH rather than 0xAB
  bool byteBitForm;     // 21H.5 for a bit of the bit-addressable RAM
  bool portBitNames;    // rd, wr, t0, t1
};

constexpr Syntax kKorax{"", " org 0%04XH\n", " end\n", true, true, true};
constexpr Syntax kAs31{"", "\t.org 0x%04X\n", "", true, true, true};
constexpr Syntax kSdas{"\t.area CODE (ABS)\n", "\t.org 0x%04X\n", "", false, false, false};

std::string Number(const Syntax& syntax, unsigned value) {
  char text[16];
  if (syntax.hexSuffix)
    std::snprintf(text, sizeof text, "0%XH", value);
  else
    std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// One instruction form of the opcode map: the opcodes it covers (opcode AND
// mask equals value), its length and its text. In the text, {rn} and {ri}
// are the register of the opcode's low bits, {d} and {s} direct addresses,
// {bit} a bit, {imm} and {imm16} immediate data, {rel} a relative target,
// {a11} and {a16} code addresses.
struct Template {
  uint8_t mask;
  uint8_t value;
  int length;
  const char* text;
};

constexpr Template kTemplates[] = {
    {0xFF, 0x00, 1, "nop"},
    {0x1F, 0x01, 2, "ajmp {a11}"},
    {0x1F, 0x11, 2, "acall {a11}"},
    {0xFF, 0x02, 3, "ljmp {a16}"},
    {0xFF, 0x12, 3, "lcall {a16}"},
    {0xFF, 0x03, 1, "rr a"},
    {0xFF, 0x13, 1, "rrc a"},
    {0xFF, 0x23, 1, "rl a"},
    {0xFF, 0x33, 1, "rlc a"},
    {0xFF, 0xC4, 1, "swap a"},
    {0xFF, 0xD4, 1, "da a"},
    {0xFF, 0x04, 1, "inc a"},
    {0xFF, 0x05, 2, "inc {d}"},
    {0xFE, 0x06, 1, "inc {ri}"},
    {0xF8, 0x08, 1, "inc {rn}"},
    {0xFF, 0x14, 1, "dec a"},
    {0xFF, 0x15, 2, "dec {d}"},
    {0xFE, 0x16, 1, "dec {ri}"},
    {0xF8, 0x18, 1, "dec {rn}"},
    {0xFF, 0xA3, 1, "inc dptr"},
    {0xFF, 0x10, 3, "jbc {bit},{rel}"},
    {0xFF, 0x20, 3, "jb {bit},{rel}"},
    {0xFF, 0x30, 3, "jnb {bit},{rel}"},
    {0xFF, 0x22, 1, "ret"},
    {0xFF, 0x32, 1, "reti"},
    {0xFF, 0x24, 2, "add a,#{imm}"},
    {0xFF, 0x25, 2, "add a,{d}"},
    {0xFE, 0x26, 1, "add a,{ri}"},
    {0xF8, 0x28, 1, "add a,{rn}"},
    {0xFF, 0x34, 2, "addc a,#{imm}"},
    {0xFF, 0x35, 2, "addc a,{d}"},
    {0xFE, 0x36, 1, "addc a,{ri}"},
    {0xF8, 0x38, 1, "addc a,{rn}"},
    {0xFF, 0x94, 2, "subb a,#{imm}"},
    {0xFF, 0x95, 2, "subb a,{d}"},
    {0xFE, 0x96, 1, "subb a,{ri}"},
    {0xF8, 0x98, 1, "subb a,{rn}"},
    {0xFF, 0x42, 2, "orl {d},a"},
    {0xFF, 0x43, 3, "orl {d},#{imm}"},
    {0xFF, 0x44, 2, "orl a,#{imm}"},
    {0xFF, 0x45, 2, "orl a,{d}"},
    {0xFE, 0x46, 1, "orl a,{ri}"},
    {0xF8, 0x48, 1, "orl a,{rn}"},
    {0xFF, 0x52, 2, "anl {d},a"},
    {0xFF, 0x53, 3, "anl {d},#{imm}"},
    {0xFF, 0x54, 2, "anl a,#{imm}"},
    {0xFF, 0x55, 2, "anl a,{d}"},
    {0xFE, 0x56, 1, "anl a,{ri}"},
    {0xF8, 0x58, 1, "anl a,{rn}"},
    {0xFF, 0x62, 2, "xrl {d},a"},
    {0xFF, 0x63, 3, "xrl {d},#{imm}"},
    {0xFF, 0x64, 2, "xrl a,#{imm}"},
    {0xFF, 0x65, 2, "xrl a,{d}"},
    {0xFE, 0x66, 1, "xrl a,{ri}"},
    {0xF8, 0x68, 1, "xrl a,{rn}"},
    {0xFF, 0x72, 2, "orl c,{bit}"},
    {0xFF, 0xA0, 2, "orl c,/{bit}"},
    {0xFF, 0x82, 2, "anl c,{bit}"},
    {0xFF, 0xB0, 2, "anl c,/{bit}"},
    {0xFF, 0x40, 2, "jc {rel}"},
    {0xFF, 0x50, 2, "jnc {rel}"},
    {0xFF, 0x60, 2, "jz {rel}"},
    {0xFF, 0x70, 2, "jnz {rel}"},
    {0xFF, 0x80, 2, "sjmp {rel}"},
    {0xFF, 0x73, 1, "jmp @a+dptr"},
    {0xFF, 0x83, 1, "movc a,@a+pc"},
    {0xFF, 0x93, 1, "movc a,@a+dptr"},
    {0xFF, 0x84, 1, "div ab"},
    {0xFF, 0xA4, 1, "mul ab"},
    {0xFF, 0x74, 2, "mov a,#{imm}"},
    {0xFF, 0x75, 3, "mov {d},#{imm}"},
    {0xFE, 0x76, 2, "mov {ri},#{imm}"},
    {0xF8, 0x78, 2, "mov {rn},#{imm}"},
    {0xFF, 0x85, 3, "mov {d},{s}"},
    {0xFE, 0x86, 2, "mov {d},{ri}"},
    {0xF8, 0x88, 2, "mov {d},{rn}"},
    {0xFF, 0x90, 3, "mov dptr,#{imm16}"},
    {0xFF, 0x92, 2, "mov {bit},c"},
    {0xFF, 0xA2, 2, "mov c,{bit}"},
    {0xFE, 0xA6, 2, "mov {ri},{d}"},
    {0xF8, 0xA8, 2, "mov {rn},{d}"},
    {0xFF, 0xE5, 2, "mov a,{d}"},
    {0xFE, 0xE6, 1, "mov a,{ri}"},
    {0xF8, 0xE8, 1, "mov a,{rn}"},
    {0xFF, 0xF5, 2, "mov {d},a"},
    {0xFE, 0xF6, 1, "mov {ri},a"},
    {0xF8, 0xF8, 1, "mov {rn},a"},
    {0xFF, 0xB2, 2, "cpl {bit}"},
    {0xFF, 0xB3, 1, "cpl c"},
    {0xFF, 0xF4, 1, "cpl a"},
    {0xFF, 0xC2, 2, "clr {bit}"},
    {0xFF, 0xC3, 1, "clr c"},
    {0xFF, 0xE4, 1, "clr a"},
    {0xFF, 0xD2, 2, "setb {bit}"},
    {0xFF, 0xD3, 1, "setb c"},
    {0xFF, 0xB4, 3, "cjne a,#{imm},{rel}"},
    {0xFF, 0xB5, 3, "cjne a,{d},{rel}"},
    {0xFE, 0xB6, 3, "cjne {ri},#{imm},{rel}"},
    {0xF8, 0xB8, 3, "cjne {rn},#{imm},{rel}"},
    {0xFF, 0xC0, 2, "push {d}"},
    {0xFF, 0xD0, 2, "pop {d}"},
    {0xFF, 0xC5, 2, "xch a,{d}"},
    {0xFE, 0xC6, 1, "xch a,{ri}"},
    {0xF8, 0xC8, 1, "xch a,{rn}"},
    {0xFE, 0xD6, 1, "xchd a,{ri}"},
    {0xFF, 0xD5, 3, "djnz {d},{rel}"},
    {0xF8, 0xD8, 2, "djnz {rn},{rel}"},
    {0xFF, 0xE0, 1, "movx a,@dptr"},
    {0xFE, 0xE2, 1, "movx a,{ri}"},
    {0xFF, 0xF0, 1, "movx @dptr,a"},
    {0xFE, 0xF2, 1, "movx {ri},a"},
};

constexpr const char* kSfrNames[] = {
    "acc", "b",   "psw", "sp",    "dpl",  "dph", "p0",  "p1",  "p2",  "p3",     "ip",     "ie",   "tmod",
    "tcon", "t2con", "th0", "tl0", "th1", "tl1", "th2", "tl2", "rcap2h", "rcap2l", "scon", "sbuf", "pcon",
};
constexpr const char* kBitAddressableSfrs[] = {"acc", "b",    "psw", "p0", "p1",
                                               "p2",  "p3",   "tcon", "scon", "ie", "ip", "t2con"};
constexpr const char* kBitNames[] = {
    "cy",  "ac",  "f0",  "rs1", "rs0", "ov",  "p",   "tf1", "tr1",  "tf0",  "tr0", "ie1", "it1", "ie0", "it0",
    "sm0", "sm1", "sm2", "ren", "tb8", "rb8", "ti",  "ri",  "ea",   "et2",  "es",  "et1", "ex1", "et0", "ex0",
    "rd",  "wr",  "t1",  "t0",  "int1", "int0", "txd", "rxd", "pt2", "ps", "pt1", "px1", "pt0", "px0",
};

// The instructions stand 4 bytes apart from here, opcode n at kBase + 4n,
// so all of them share one 2 KB page.
constexpr unsigned kBase = 0x1000;

const Template* TemplateFor(int opcode) {
  for (const Template& t : kTemplates)
    if ((opcode & t.mask) == t.value) return &t;
  return nullptr;
}

// The operands vary with the opcode so that every operand notation (numbers,
// predefined byte and bit names, the bit selector) turns up somewhere.
std::string DirectOperand(const Syntax& syntax, int opcode, int salt) {
  int pick = (opcode + salt) % 3;
  if (pick == 1) return kSfrNames[(opcode * 7 + salt) % std::size(kSfrNames)];
  unsigned value = static_cast<unsigned>(opcode * 7 + salt * 29 + 0x11) & 0xFF;
  if (pick == 2) value |= 0x80;
  return Number(syntax, value);
}

std::string BitOperand(const Syntax& syntax, int opcode) {
  switch (opcode % 4) {
    case 0:
      return Number(syntax, static_cast<unsigned>(opcode * 5 + 1) & 0xFF);
    case 1: {
      unsigned byte = 0x20 + (opcode >> 4), bit = opcode & 7;
      if (syntax.byteBitForm) return Number(syntax, byte) + "." + std::to_string(bit);
      return Number(syntax, (byte - 0x20) * 8 + bit);
    }
    case 2:
      return std::string(kBitAddressableSfrs[(opcode >> 2) % std::size(kBitAddressableSfrs)]) + "." +
             std::to_string((opcode >> 3) & 7);
    default: {
      size_t i = static_cast<size_t>(opcode) % std::size(kBitNames);
      std::string name = kBitNames[i];
      if (!syntax.portBitNames && (name == "rd" || name == "wr" || name == "t0" || name == "t1"))
        name = "ea";
      return name;
    }
  }
}

std::string Instruction(const Syntax& syntax, int opcode) {
  const Template* t = TemplateFor(opcode);
  unsigned slot = kBase + 4 * static_cast<unsigned>(opcode);
  int offset = (opcode * 37) % 256 - 128;  // the whole reach of a relative branch
  unsigned target = slot + static_cast<unsigned>(t->length + offset);
  unsigned absolute = (kBase & 0xF800) | static_cast<unsigned>((opcode >> 5) << 8) |
                      (static_cast<unsigned>(opcode * 3) & 0xFF);
  const std::pair<const char*, std::string> fields[] = {
      {"{rn}", "r" + std::to_string(opcode & 7)},
      {"{ri}", "@r" + std::to_string(opcode & 1)},
      {"{d}", DirectOperand(syntax, opcode, 0)},
      {"{s}", DirectOperand(syntax, opcode, 1)},
      {"{bit}", BitOperand(syntax, opcode)},
      {"{imm16}", Number(syntax, (static_cast<unsigned>(opcode) * 0x0101u + 0x1234u) & 0xFFFF)},
      {"{imm}", Number(syntax, static_cast<unsigned>(opcode * 13 + 7) & 0xFF)},
      {"{rel}", Number(syntax, target)},
      {"{a11}", Number(syntax, absolute)},
      {"{a16}", Number(syntax, (static_cast<unsigned>(opcode) * 0x0101u + 0x2345u) & 0xFFFF)},
  };
  std::string text = t->text;
  for (const auto& [key, value] : fields)
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
      text.replace(at, std::string(key).size(), value);
  return text;
}

std::string Program(const Syntax& syntax) {
  std::string source = syntax.header;
  char org[32];
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (opcode == 0xA5) continue;
    std::snprintf(org, sizeof org, syntax.org, kBase + 4 * static_cast<unsigned>(opcode));
    source += org;
    source += "\t" + Instruction(syntax, opcode) + "\n";
  }
  return source + syntax.footer;
}

Image KoraxImage() {
  TempDir dir;
  dir.Write("prog.asm", Program(kKorax));
  auto run = e2e::RunBuiltKorax(dir, {"prog"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("No errors detected"), std::string::npos) << run.out;
  return ImageOf(dir.Read("prog.hex"));
}

// Both images hold every opcode but 0A5H at its place, with the same
// bytes.
void CompareImages(const Image& korax, const Image& peer, const Syntax& peerSyntax) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    if (opcode == 0xA5) continue;
    SCOPED_TRACE(Instruction(kKorax, opcode) + "  |  " + Instruction(peerSyntax, opcode));
    auto bytesAt = [&](const Image& image) {
      std::vector<int> bytes;
      for (unsigned a = 0; a < 4; ++a) {
        auto found = image.find(static_cast<uint16_t>(kBase + 4 * static_cast<unsigned>(opcode) + a));
        bytes.push_back(found == image.end() ? -1 : found->second);
      }
      return bytes;
    };
    std::vector<int> ours = bytesAt(korax);
    EXPECT_EQ(ours[0], opcode);
    EXPECT_EQ(ours, bytesAt(peer));
  }
  EXPECT_EQ(korax.size(), peer.size());
}

TEST(Peer, EveryOpcodeAsAs31AssemblesIt) {
  if (!OnPath("as31")) GTEST_SKIP() << "as31 is not installed";
  TempDir dir;
  dir.Write("prog.asm", Program(kAs31));
  auto as31 = RunPeer(dir, "as31", {"-Fhex", "-Oprog.hex", "prog.asm"});
  ASSERT_EQ(as31.status, 0) << as31.out;
  CompareImages(KoraxImage(), ImageOf(dir.Read("prog.hex")), kAs31);
}

TEST(Peer, EveryOpcodeAsSdas8051AssemblesIt) {
  if (!OnPath("sdas8051") || !OnPath("sdld")) GTEST_SKIP() << "sdas8051/sdld are not installed";
  TempDir dir;
  dir.Write("prog.asm", Program(kSdas));
  auto sdas = RunPeer(dir, "sdas8051", {"-o", "prog.asm"});
  ASSERT_EQ(sdas.status, 0) << sdas.out;
  auto sdld = RunPeer(dir, "sdld", {"-i", "prog.ihx", "prog.rel"});
  ASSERT_EQ(sdld.status, 0) << sdld.out;
  // The linker reports relocation errors as warnings: none may appear.
  EXPECT_EQ((sdas.out + sdld.out).find("Warning"), std::string::npos) << sdas.out << sdld.out;
  CompareImages(KoraxImage(), ImageOf(dir.Read("prog.ihx")), kSdas);
}

// --- The example program, programmed ----------------------------------------
// (examples_test.cpp runs every example in the s51 simulator.)

// Programs the example into the simulated AT89S53: its flash must then hold
// exactly the bytes of the HEX file, erased (0FFH) everywhere else.
TEST(Peer, ExampleProgramsIntoTheSimulatedChip) {
  const std::string dp53 = kit::test::BuiltProgram("dp53");
  if (!std::filesystem::exists(dp53)) GTEST_SKIP() << dp53 << " is not built";
  if (!OnPath("srec_cat")) GTEST_SKIP() << "srec_cat (srecord) is not installed";
  TempDir dir;
  e2e::AssembleExample(dir, "running_light");
  kit::test::RunOptions options = e2e::In(dir);
  options.env["SPI_PORT"] = "sim:flash.bin";
  auto programmed = kit::test::RunProgram(dp53, {"running_light.hex"}, options);
  ASSERT_EQ(programmed.status, 0) << programmed.out;
  auto srec = RunPeer(dir, "srec_cat",
                      {"running_light.hex", "-Intel", "-fill", "0xFF", "0", "0x3000", "-o", "expected.bin", "-Binary"});
  ASSERT_EQ(srec.status, 0) << srec.out;
  std::string expected = dir.Read("expected.bin");
  ASSERT_EQ(expected.size(), 0x3000u);
  std::string flash = dir.Read("flash.bin");
  EXPECT_EQ(flash.size(), expected.size());
  EXPECT_TRUE(flash == expected) << "the flash image differs from the HEX file";
}

}  // namespace
}  // namespace korax
