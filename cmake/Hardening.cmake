# SPDX-License-Identifier: MIT
# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): stack protector, stack-clash protection, control-flow
# protection where the target has it, fortified libc calls in optimised
# builds, position-independent executables, and a read-only GOT (relro,
# bindnow). Off under the sanitizers and the fuzzers, which bring their own
# instrumentation.
option(KIT_HARDEN "Build with Debian's hardening flags" ON)
if(NOT KIT_HARDEN OR KIT_SANITIZE OR KIT_FUZZ)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "KIT_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    add_compile_options(${flag})
  endif()
endforeach()
# _FORTIFY_SOURCE needs the optimiser; glibc warns without it.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)

check_linker_flag(CXX "-Wl,-z,relro,-z,now" KIT_HAS_RELRO_NOW)
if(KIT_HAS_RELRO_NOW)
  add_link_options("-Wl,-z,relro,-z,now")
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
