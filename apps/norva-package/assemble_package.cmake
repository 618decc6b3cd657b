# cmake -DPACKAGE_DIR=… -DMODULE=… -DPACKAGE_SOURCES=… -DPACKAGE_INFO=… -DEXAMPLES=… -DPATCHERS=… -P assemble_package.cmake
# Copies everything of the package except the generated reference page, which the build writes.
# PATCHERS holds the generated help patch and example patchers, laid out as in the package.
foreach(var PACKAGE_DIR MODULE PACKAGE_SOURCES PACKAGE_INFO EXAMPLES PATCHERS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble_package.cmake needs -D${var}=…")
  endif()
endforeach()

file(MAKE_DIRECTORY ${PACKAGE_DIR}/externals ${PACKAGE_DIR}/help ${PACKAGE_DIR}/docs)

file(COPY ${MODULE} DESTINATION ${PACKAGE_DIR}/externals)
file(COPY ${PACKAGE_SOURCES}/icon.png DESTINATION ${PACKAGE_DIR})
file(COPY ${PACKAGE_SOURCES}/README.md DESTINATION ${PACKAGE_DIR})
file(COPY ${PACKAGE_INFO} DESTINATION ${PACKAGE_DIR})

# A mirror, so an example removed from the repository leaves the package too.
file(REMOVE_RECURSE ${PACKAGE_DIR}/examples)
file(MAKE_DIRECTORY ${PACKAGE_DIR}/examples)
if(IS_DIRECTORY ${EXAMPLES})
  file(COPY ${EXAMPLES}/ DESTINATION ${PACKAGE_DIR}/examples)
endif()

# The help patch and the Max examples, written by the build from their descriptions.
file(COPY ${PATCHERS}/ DESTINATION ${PACKAGE_DIR})
