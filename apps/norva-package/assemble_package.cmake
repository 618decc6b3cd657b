# cmake -DPACKAGE_DIR=… -DMODULE=… -DPACKAGE_SOURCES=… -DPACKAGE_INFO=… -DPATCHERS=… -P assemble_package.cmake
# Copies everything of the package except the generated reference page, which the build writes.
# MODULE is the plug-in to put into externals/; empty in a build for Max, which writes its own.
# PATCHERS holds the generated help patch and example patchers, laid out as in the package.
foreach(var PACKAGE_DIR MODULE PACKAGE_SOURCES PACKAGE_INFO PATCHERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble_package.cmake needs -D${var}=…")
  endif()
endforeach()

file(MAKE_DIRECTORY ${PACKAGE_DIR}/externals ${PACKAGE_DIR}/help ${PACKAGE_DIR}/docs)

if(MODULE)
  file(COPY ${MODULE} DESTINATION ${PACKAGE_DIR}/externals)
endif()
file(COPY ${PACKAGE_SOURCES}/icon.png DESTINATION ${PACKAGE_DIR})
file(COPY ${PACKAGE_SOURCES}/README.md ${PACKAGE_SOURCES}/License DESTINATION ${PACKAGE_DIR})
file(COPY ${PACKAGE_INFO} DESTINATION ${PACKAGE_DIR})

# The help patch and the Max examples, written by the build from their descriptions in package/.
# examples/ holds Max patchers only: the rigs and scripts of the repository's examples/ are
# norva-host's and are installed with it. A mirror, so an example removed leaves the package.
file(REMOVE_RECURSE ${PACKAGE_DIR}/examples)
file(MAKE_DIRECTORY ${PACKAGE_DIR}/examples)
file(COPY ${PATCHERS}/ DESTINATION ${PACKAGE_DIR})
