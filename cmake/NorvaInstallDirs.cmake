# Where `cmake --install` puts things, under the prefix:
#   korvane/                 the Max package (externals/ holds the plug-in, support/ the MIDI layer
#                            it links; for Max, install it into the Packages folder)
#   bin/norva-host           the host program, which loads the plug-in from ../korvane/externals
#   lib/                     the kit (which stands for Max: the host side owns it, so the plug-in
#                            does not carry it) and the MIDI layer, for norva-host
#   share/korvane.norva/examples/   norva-host's rig files and message scripts (no Max files)
# Every run path is relative ($ORIGIN), so an installed tree can be moved as a whole.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(NORVA_INSTALL_PACKAGE_DIR korvane)
set(NORVA_INSTALL_HOST_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/korvane.norva/examples)

# A path from one install folder to another, for run paths and norva-host's plug-in lookup.
function(norva_install_relative out from to)
  file(RELATIVE_PATH relative "/prefix/${from}" "/prefix/${to}")
  if(relative STREQUAL "")
    set(relative ".")
  endif()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()
