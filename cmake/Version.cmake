# SPDX-License-Identifier: MIT
# The kit's version and addresses for the programs: kit_version.h, made from
# kit_version.h.in in the build folder, through the INTERFACE library
# kit_version.
#
#   target_link_libraries(dp53 PRIVATE kit_version)
#   #include "kit_version.h"      // KIT_VERSION "1.0", KIT_HOMEPAGE_URL, KIT_BUGS_URL

set(KIT_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kit_version.h.in ${KIT_GENERATED_DIR}/kit_version.h @ONLY)

add_library(kit_version INTERFACE)
target_include_directories(kit_version INTERFACE ${KIT_GENERATED_DIR})
