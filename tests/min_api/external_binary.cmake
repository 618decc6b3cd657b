# cmake -DOBJDUMP=<objdump> -DEXTERNAL=<korvane.norva.mxe64> -P external_binary.cmake
#
# What Max needs of the external beyond its imports: it exports ext_main and nothing else, and it
# starts with a DllMain of its own. MaxAudio.lib exports a DllMain too; were the external's taken
# from there, it would show as an import.
execute_process(COMMAND "${OBJDUMP}" -p "${EXTERNAL}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXTERNAL} failed")
endif()

# The export names: the lines "\t[   0] ext_main" under the name pointer table's heading.
if(NOT dump MATCHES "\\[Ordinal/Name Pointer\\] Table\n((\t\\[ *[0-9]+\\] [^\n]*\n)*)")
  message(FATAL_ERROR "${EXTERNAL} exports nothing (ext_main is missing)")
endif()
string(REGEX MATCHALL "\\] [^\n]+" names "${CMAKE_MATCH_1}")
list(TRANSFORM names REPLACE "^\\] " "")
if(NOT names STREQUAL "ext_main")
  message(FATAL_ERROR "${EXTERNAL} must export ext_main alone; it exports: ${names}")
endif()

# An import line: "\t<vma>\t<hint>  <name>".
if(dump MATCHES "\n\t[0-9a-f]+\t +[0-9]+  DllMain\n")
  message(FATAL_ERROR "${EXTERNAL} imports a DllMain: its start-up is another DLL's")
endif()
string(REGEX MATCH "AddressOfEntryPoint\t+([0-9a-fA-F]+)" entry "${dump}")
set(entry "${CMAKE_MATCH_1}")
if(entry STREQUAL "" OR entry MATCHES "^0+$")
  message(FATAL_ERROR "${EXTERNAL} has no entry point")
endif()
message(STATUS "${EXTERNAL}: exports ext_main only, with its own DllMain")
