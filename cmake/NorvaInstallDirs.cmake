# Where `cmake --install` puts things, under the prefix:
#   korvane/                 the Max package (externals/ holds the plug-in, support/ the MIDI layer
#                            it links; for Max, install it into the Packages folder)
#   bin/norva-host           the host program, which loads the plug-in from ../korvane/externals
#   lib/                     the kit (which stands for Max: the host side owns it, so the plug-in
#                            does not carry it) and the MIDI layer, for norva-host
#   share/korvane.norva/examples/   norva-host's rig files and message scripts (no Max files)
# Every run path is relative ($ORIGIN), so an installed tree can be moved as a whole.
# A build for Max's release (NORVA_MAX_PACKAGE) installs korvane/ alone, so that its prefix can
# be Max's Packages folder; norva-host and the kit's plug-in only with --component host.
# On Windows the libraries are DLLs, which a program finds beside itself and Max in a package's
# support/ folder: norva-host's are in bin/, and no run paths exist.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(NORVA_INSTALL_PACKAGE_DIR korvane)
if(NORVA_MAX_PACKAGE)
  set(NORVA_INSTALL_HOST_ONLY EXCLUDE_FROM_ALL)
else()
  set(NORVA_INSTALL_HOST_ONLY "")
endif()
set(NORVA_INSTALL_HOST_EXAMPLES_DIR ${CMAKE_INSTALL_DATADIR}/korvane.norva/examples)

# A path from one install folder to another, for run paths and norva-host's plug-in lookup.
function(norva_install_relative out from to)
  file(RELATIVE_PATH relative "/prefix/${from}" "/prefix/${to}")
  if(relative STREQUAL "")
    set(relative ".")
  endif()
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# Where norva-host's shared libraries go: lib/, or on Windows bin/ beside norva-host.exe.
if(WIN32)
  set(NORVA_INSTALL_HOST_LIBDIR ${CMAKE_INSTALL_BINDIR})
else()
  set(NORVA_INSTALL_HOST_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()

# norva_install_run_path(TARGET RELATIVE): the installed TARGET finds its shared libraries in the
# folder RELATIVE to its own ($ORIGIN on Linux, @loader_path on macOS; nothing on Windows).
function(norva_install_run_path target relative)
  if(APPLE)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "@loader_path/${relative}")
  elseif(NOT WIN32)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${relative}")
  endif()
endfunction()
