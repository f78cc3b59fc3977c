# SPDX-License-Identifier: MIT
# The Debian package of the kit and its source tarball.
#
# In the build folder, `cpack -G DEB` builds korax-kit_VERSION-REVISION_ARCH.deb
# from exactly what `cmake --install` installs (programs, manual pages,
# desktop files, icon, documents, examples, copyright, changelogs, lintian
# overrides), so whatever the build makes is packed without a list to keep in
# step here. `cmake --build build --target dist` writes the source tarball
# korax-kit-VERSION.tar.gz of the commit checked out (git archive).
#
# The identity (name, version, home page, maintainer) is the top
# CMakeLists.txt's.

# The Debian revision: the package's own version, after the kit's. Raise it
# when only the packaging changes, with a new entry in
# packaging/changelog.Debian.
set(KIT_DEBIAN_REVISION 1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KIT_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "KORAX kit developers")
set(CPACK_PACKAGE_VERSION ${KIT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KIT_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${KIT_HOMEPAGE_URL})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)

set(CPACK_DEBIAN_PACKAGE_RELEASE ${KIT_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KIT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KIT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# srec_cat and friends convert and compare HEX files; s51 runs 8051 programs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "srecord, sdcc-ucsim")
# The synopsis and the long description, in the words a user searches for.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "8051 assembler and AT89S53/AT89S8252 in-system programmer")
# The long description, paragraphs parted by an empty line; CPack indents it
# and puts the summary above it.
set(CPACK_PACKAGE_DESCRIPTION
"A development kit for Atmel 8051 (MCS-51) microcontrollers on Linux.

KORAX is a two-pass cross-assembler for the 8051 family: it reads an
assembly source (with include files, conditional assembly and the
predefined names of the 8051 and 8052) and writes an Intel HEX file and a
paginated listing with a symbol table and cross-reference.

dp53 and dp8252 are in-system programmers (ISP) for the AT89S53 and
AT89S8252: they erase the chip, write an Intel HEX file into its flash and
set the lock bits through a programming cable on the PC parallel port
(LPT, ppdev), from the command line; gp53 and gp8252 do the same in a
window (Qt).

A simulated cable and chip let every programmer be tried without
hardware.")

# Programs land in /usr/bin, manual pages in /usr/share/man, whatever
# CMAKE_INSTALL_PREFIX the build folder was configured with; set per
# generator by CPackProjectConfig.cmake, so that the source package keeps
# its files at its top.
set(CPACK_KIT_PACKAGE_PREFIX ${KIT_PACKAGE_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackProjectConfig.cmake)
set(CPACK_SET_DESTDIR OFF)

# The Depends field comes from the libraries the programs link (libc,
# libstdc++, Qt 6 for the windowed programmers); dpkg-shlibdeps, of package
# dpkg-dev, works it out.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs are stripped as dh_strip does it (symbols, .comment and .note
# sections), by cmake/StripPackage.cmake on the files about to be packed.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake)
set(CPACK_KIT_STRIP ${CMAKE_STRIP})

# korax-kit_1.0-1_amd64.deb, the name apt and dpkg users expect.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

# The target package_source (cpack --config CPackSourceConfig.cmake) packs
# the source tree as it stands, untracked files included, without build
# folders and version control, into korax-kit-VERSION-source.tar.gz; the
# dist target below packs the commit instead, and is the one to publish.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${KIT_PACKAGE_NAME}-${KIT_VERSION}-source)
set(CPACK_SOURCE_IGNORE_FILES
  "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/\\\\.cache/" "/compile_commands\\\\.json$"
  "/examples/[^/]*\\\\.lst$" "/examples/chip\\\\.bin" "~$" "\\\\.swp$")

include(CPack)

find_package(Git QUIET)
if(GIT_FOUND)
  set(_dist ${PROJECT_BINARY_DIR}/${KIT_PACKAGE_NAME}-${KIT_VERSION}.tar.gz)
  add_custom_target(dist
    COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar.gz
            --prefix=${KIT_PACKAGE_NAME}-${KIT_VERSION}/ -o ${_dist} HEAD
    COMMAND ${CMAKE_COMMAND} -E echo "Source tarball of HEAD: ${_dist}"
    VERBATIM)
endif()
