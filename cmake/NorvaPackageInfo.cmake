# package/package-info.json.in, configured with the project's version, is the one source of the
# package's identity: CMake reads what the macOS bundle needs (reverse domain, copyright) from its
# package_extra, as min-devkit's max-package.cmake does.
#   NORVA_PACKAGE_INFO              the configured package-info.json in the build tree
#   NORVA_PACKAGE_REVERSE_DOMAIN    package_extra.reverse_domain, e.g. com.korvane
#   NORVA_PACKAGE_COPYRIGHT         package_extra.copyright
include_guard(GLOBAL)

# Cache entries, so that every directory that includes this sees them (it runs once).
set(NORVA_PACKAGE_INFO ${PROJECT_BINARY_DIR}/package-info.json CACHE INTERNAL "The configured package-info.json")
configure_file(${PROJECT_SOURCE_DIR}/package/package-info.json.in ${NORVA_PACKAGE_INFO} @ONLY)
file(READ ${NORVA_PACKAGE_INFO} norva_package_info_text)
foreach(field reverse_domain copyright)
  string(JSON norva_value ERROR_VARIABLE norva_error GET "${norva_package_info_text}" package_extra ${field})
  if(norva_error)
    message(FATAL_ERROR "package/package-info.json.in: package_extra.${field}: ${norva_error}")
  endif()
  string(TOUPPER ${field} norva_name)
  set(NORVA_PACKAGE_${norva_name} "${norva_value}" CACHE INTERNAL "package_extra.${field} of package-info.json")
endforeach()
