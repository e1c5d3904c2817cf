// Makes, at build time, the game's system call filter as the kernel takes it, and the names of other ABIs' calls.
//
// Usage: make_call_filter OUTPUT.h
//
// libseccomp builds the filter of console/sandbox_rules.cpp for the
// architecture this program is built for (the game's, so the build runs it
// as the game would run: natively, or under the cross-compiling emulator),
// and the program as the kernel takes it is written out as C++ constants.
// The game then loads it with one prctl: no libseccomp in the game, no
// child to build it, no allocation. The filter names the game's process ID
// (signals to itself); it is built twice with two placeholders, and the
// instructions that differ, and only they, are the places the game writes
// its own ID into. The names of the calls of the other ABIs this
// architecture's kernel also runs (int 0x80 and x32 numbers on x86-64)
// come from libseccomp too, so that a refusal can name such a call.
#include <linux/audit.h>
#include <linux/filter.h>
#include <seccomp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "console/sandbox_rules.h"

namespace {

// Two process IDs no real one can be (the kernel's largest is 4194304);
// positive, as real ones are, so that libseccomp orders its comparisons
// with them as it would with the game's.
constexpr std::uint32_t kPlaceholder = 0x7ffffff1;
constexpr std::uint32_t kOtherPlaceholder = 0x7ffffff2;

bool Export(std::uint32_t game, std::vector<sock_filter>& program, int& allowed) {
  const chess::console::CallFilter filter = chess::console::MakeCallFilter(game);
  if (filter.context == nullptr) return false;
  allowed = filter.allowed_calls;
  std::FILE* scratch = std::tmpfile();
  bool exported = scratch != nullptr && seccomp_export_bpf(filter.context, fileno(scratch)) == 0;
  seccomp_release(filter.context);
  if (!exported) return false;
  std::rewind(scratch);
  program.clear();
  sock_filter instruction{};
  while (std::fread(&instruction, sizeof instruction, 1, scratch) == 1) program.push_back(instruction);
  exported = std::feof(scratch) != 0 && std::ftell(scratch) % static_cast<long>(sizeof instruction) == 0;
  std::fclose(scratch);
  return exported && !program.empty();
}

// Another ABI whose calls the kernel runs for a process of this
// architecture: how SIGSYS reports them (the audit architecture and the
// number's offset) and how libseccomp knows them.
struct OtherAbi {
  const char* name;           // as the refusal shows it
  std::uint32_t architecture;  // si_arch
  long first;                  // the number of its call 0 in si_syscall
  std::uint32_t libseccomp;    // its SCMP_ARCH_
};

// Those that share an architecture with another (x32 with x86-64) come
// first: their numbers lie above the other's.
std::vector<OtherAbi> OtherAbis() {
  constexpr long kX32Bit = 0x40000000;
  switch (seccomp_arch_native()) {
    case SCMP_ARCH_X86_64:
      return {{"i386", AUDIT_ARCH_I386, 0, SCMP_ARCH_X86}, {"x32", AUDIT_ARCH_X86_64, kX32Bit, SCMP_ARCH_X32}};
    case SCMP_ARCH_X86:
      return {{"x32", AUDIT_ARCH_X86_64, kX32Bit, SCMP_ARCH_X32}, {"x86-64", AUDIT_ARCH_X86_64, 0, SCMP_ARCH_X86_64}};
    case SCMP_ARCH_X32:
      return {{"i386", AUDIT_ARCH_I386, 0, SCMP_ARCH_X86}};
    case SCMP_ARCH_AARCH64:
      return {{"arm", AUDIT_ARCH_ARM, 0, SCMP_ARCH_ARM}};
    default:
      return {};
  }
}

// libseccomp's name of `number` of `abi`, or empty. Its x32 numbers carry
// the x32 bit, the others do not.
std::string NameOf(const OtherAbi& abi, long number) {
  char* name = seccomp_syscall_resolve_num_arch(abi.libseccomp, static_cast<int>(abi.first + number));
  if (name == nullptr) name = seccomp_syscall_resolve_num_arch(abi.libseccomp, static_cast<int>(number));
  std::string found = name != nullptr ? name : "";
  std::free(name);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_call_filter OUTPUT.h\n";
    return 2;
  }
  std::vector<sock_filter> program, other;
  int allowed = 0, other_allowed = 0;
  if (!Export(kPlaceholder, program, allowed) || !Export(kOtherPlaceholder, other, other_allowed)) {
    std::cerr << "make_call_filter: libseccomp could not build the filter\n";
    return 1;
  }
  std::vector<std::size_t> places;
  bool same_shape = program.size() == other.size() && allowed == other_allowed;
  for (std::size_t i = 0; same_shape && i < program.size(); ++i) {
    const sock_filter& a = program[i];
    const sock_filter& b = other[i];
    if (a.code != b.code || a.jt != b.jt || a.jf != b.jf) same_shape = false;
    if (a.k == b.k) continue;
    if (a.k != kPlaceholder || b.k != kOtherPlaceholder) same_shape = false;
    places.push_back(i);
  }
  if (!same_shape || places.empty() || program.size() > BPF_MAXINSNS) {
    std::cerr << "make_call_filter: the filter's process ID cannot be told apart from the rest of it ("
              << program.size() << " instructions, " << places.size() << " places)\n";
    return 1;
  }

  std::ofstream out(argv[1]);
  out << "// Made by console/make_call_filter.cpp at build time from the rules of\n"
      << "// console/sandbox_rules.cpp, by libseccomp " << seccomp_version()->major << "."
      << seccomp_version()->minor << "." << seccomp_version()->micro << "; not to be edited.\n"
      << "#pragma once\n\n#include <linux/filter.h>\n\n#include <cstdint>\n#include <iterator>\n\n"
      << "namespace chess::console::made {\n\n"
      << "// The filter as the kernel takes it, with kPlaceholder where the game's\n"
      << "// process ID goes: at kGamePlaces.\n"
      << "inline constexpr std::uint32_t kPlaceholder = " << kPlaceholder << "U;\n"
      << "inline constexpr sock_filter kCallFilter[] = {\n";
  for (const sock_filter& instruction : program)
    out << "    {" << instruction.code << ", " << unsigned{instruction.jt} << ", " << unsigned{instruction.jf} << ", "
        << instruction.k << "U},\n";
  out << "};\ninline constexpr std::uint16_t kGamePlaces[] = {";
  for (std::size_t i = 0; i < places.size(); ++i) out << (i == 0 ? "" : ", ") << places[i];
  out << "};\n// The system calls it lets through, with or without conditions.\n"
      << "inline constexpr int kAllowedCalls = " << allowed << ";\n\n";

  // Each other ABI's names as one string, and each number's offset in it
  // (0xffff for a number without a name): constants that need no
  // relocation, so they stay in the program's shared, read-only pages.
  const std::vector<OtherAbi> abis = OtherAbis();
  for (std::size_t a = 0; a < abis.size(); ++a) {
    std::string names;
    std::vector<unsigned> offsets;
    for (long number = 0; number < 1024; ++number) {
      const std::string name = NameOf(abis[a], number);
      if (name.empty()) {
        offsets.push_back(0xffff);
        continue;
      }
      offsets.push_back(static_cast<unsigned>(names.size()));
      names += name + '\0';
    }
    while (!offsets.empty() && offsets.back() == 0xffff) offsets.pop_back();
    out << "inline constexpr char kNames" << a << "[] = \"";
    for (const char c : names) {
      if (c == '\0')
        out << "\\0\"\n    \"";
      else
        out << c;
    }
    out << "\";\ninline constexpr std::uint16_t kOffsets" << a << "[] = {";
    for (std::size_t i = 0; i < offsets.size(); ++i) out << (i % 16 == 0 ? "\n    " : " ") << offsets[i] << ",";
    out << "\n};\n\n";
  }
  out << "// The name of call `number` as SIGSYS reports it for `architecture`, when\n"
      << "// that is another ABI's, and the ABI's name; nullptr for this build's own\n"
      << "// calls and for numbers without a name.\n"
      << "inline const char* OtherAbiCall(std::uint32_t architecture, long number, const char*& abi) noexcept {\n";
  for (std::size_t a = 0; a < abis.size(); ++a) {
    out << "  if (architecture == " << abis[a].architecture << "U && number >= " << abis[a].first << "L) {\n"
        << "    abi = \"" << abis[a].name << "\";\n"
        << "    if (number - " << abis[a].first << "L >= static_cast<long>(std::size(kOffsets" << a
        << "))) return nullptr;\n"
        << "    const std::uint16_t at = kOffsets" << a << "[number - " << abis[a].first << "L];\n"
        << "    return at == 0xffff ? nullptr : kNames" << a << " + at;\n  }\n";
  }
  out << "  (void)architecture;\n  (void)number;\n  (void)abi;\n  return nullptr;\n}\n\n"
      << "}  // namespace chess::console::made\n";
  out.close();
  if (!out) {
    std::cerr << "make_call_filter: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
