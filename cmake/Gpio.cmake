# SPDX-License-Identifier: MIT
# The programmers' GPIO port backend (SPI_PORT=gpio:...) reaches the lines
# through libgpiod's 1.x API (Debian 12: libgpiod-dev 1.6). Without it the
# programmers are built all the same and answer gpio: with a message.
#
#   KIT_GPIO_BACKEND   ON when the backend is built with libgpiod
#   PkgConfig::GPIOD   the library, when it is
option(KIT_GPIO "Build the GPIO port backend (needs libgpiod 1.x)" ON)

set(KIT_GPIO_BACKEND OFF)
if(KIT_GPIO)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    # 2.x renamed the whole API; the backend is written for 1.x.
    pkg_check_modules(GPIOD QUIET IMPORTED_TARGET "libgpiod>=1.5" "libgpiod<2")
  endif()
  if(GPIOD_FOUND)
    set(KIT_GPIO_BACKEND ON)
    message(STATUS "GPIO port backend: libgpiod ${GPIOD_libgpiod_VERSION}")
  else()
    message(STATUS "GPIO port backend: left out, libgpiod 1.x not found "
                   "(install libgpiod-dev; SPI_PORT=gpio: will say the build lacks it)")
  endif()
else()
  message(STATUS "GPIO port backend: left out (KIT_GPIO=OFF)")
endif()
