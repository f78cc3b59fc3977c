# The Debian package of the kit. In the build folder, `cpack -G DEB` builds
# korax-kit_VERSION_ARCH.deb from exactly what `cmake --install` installs
# (programs, manual pages, desktop files, icons), so whatever the build makes
# is packed without a list to keep in step here.

set(KIT_PACKAGE_MAINTAINER "Korax Kit Workshop <korax-kit@example.org>"
    CACHE STRING "Maintainer field of the Debian package (Name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korax-kit)
set(CPACK_PACKAGE_VENDOR "Korax Kit Workshop")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "8051 cross-assembler and in-system programmers for the AT89S53 and AT89S8252")
# Debian shows the lines after the summary as the long description.
set(CPACK_PACKAGE_DESCRIPTION
    "KORAX is a two-pass cross-assembler for the 8051 family: it reads an
assembly source (with include files, conditional assembly and the
predefined names of the 8051 and 8052) and writes an Intel HEX file and a
paginated listing with a symbol table and cross-reference.
dp53 and dp8252 program an Atmel AT89S53 or AT89S8252 in circuit through
the PC parallel port from the command line; gp53 and gp8252 do the same in
a window. A simulated cable and chip let every program be tried without
hardware.")
set(CPACK_PACKAGE_CONTACT "${KIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Programs land in /usr/bin, manual pages in /usr/share/man, whatever
# CMAKE_INSTALL_PREFIX the build folder was configured with.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)

# The Depends field comes from the libraries the programs link (libc,
# libstdc++, Qt 6 for the windowed programmers); dpkg-shlibdeps, of package
# dpkg-dev, works it out.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# korax-kit_1.0_amd64.deb, the name apt and dpkg users expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

include(CPack)
