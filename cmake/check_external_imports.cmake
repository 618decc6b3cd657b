# norva_check_external_imports(<file.mxe64> <objdump> <dumpbin> <errors-var>): what Max needs of a
# Windows external, appended to <errors-var> as one line per fault: it exports ext_main alone,
# imports from Max's own DLLs and Windows' system DLLs only (no mingw runtime DLL, no MSVC runtime
# DLL: a user's PC has neither), and carries no debug info. Reads the headers with objdump -p, or
# with dumpbin where there is no objdump (MSVC).
include_guard(GLOBAL)

# Max's DLLs, and those of Windows present on every installation. Names compare without case.
set(NORVA_ALLOWED_IMPORTS
  maxapi.dll maxaudio.dll jitlib.dll
  kernel32.dll kernelbase.dll ntdll.dll msvcrt.dll ucrtbase.dll user32.dll gdi32.dll advapi32.dll winmm.dll
  ole32.dll oleaut32.dll shell32.dll shlwapi.dll ws2_32.dll bcrypt.dll crypt32.dll rpcrt4.dll secur32.dll
  version.dll setupapi.dll cfgmgr32.dll comctl32.dll comdlg32.dll imm32.dll dbghelp.dll psapi.dll)

function(norva_check_external_imports file objdump dumpbin errors_var)
  set(errors ${${errors_var}})
  if(objdump)
    execute_process(COMMAND "${objdump}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    execute_process(COMMAND "${objdump}" -h "${file}" OUTPUT_VARIABLE sections)
    # "\tDLL Name: KERNEL32.dll"; the export names: "\t[   0] ext_main" under the name pointer table.
    string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
    list(TRANSFORM dlls REPLACE "^DLL Name: " "")
    set(names "")
    if(dump MATCHES "\\[Ordinal/Name Pointer\\] Table\n((\t\\[ *[0-9]+\\] [^\n]*\n)*)")
      string(REGEX MATCHALL "\\] [^\n]+" names "${CMAKE_MATCH_1}")
      list(TRANSFORM names REPLACE "^\\] " "")
    endif()
    if(sections MATCHES "\\.debug_")
      list(APPEND errors "${file} carries debug info (a Release build has none)")
    endif()
  elseif(dumpbin)
    execute_process(COMMAND "${dumpbin}" /nologo /dependents /exports "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    # "    KERNEL32.dll" under "Image has the following dependencies:"; exports as
    # "          1    0 00001000 ext_main".
    set(dlls "")
    if(dump MATCHES "following dependencies:[\r\n]+((    [^\r\n]+[\r\n]+)+)")
      string(REGEX MATCHALL "[^ \r\n]+" dlls "${CMAKE_MATCH_1}")
    endif()
    string(REGEX MATCHALL "\n +[0-9]+ +[0-9A-Fa-f]+ [0-9A-Fa-f]+ [^\r\n]+" names "${dump}")
    list(TRANSFORM names REPLACE "^\n +[0-9]+ +[0-9A-Fa-f]+ [0-9A-Fa-f]+ " "")
  else()
    list(APPEND errors "no objdump or dumpbin to read ${file} with")
    set(${errors_var} ${errors} PARENT_SCOPE)
    return()
  endif()
  if(failed)
    list(APPEND errors "${file} cannot be read as a Windows binary")
  else()
    if(NOT names STREQUAL "ext_main")
      list(JOIN names ", " names_text)
      list(APPEND errors "${file} must export ext_main alone, not: ${names_text}")
    endif()
    foreach(dll ${dlls})
      string(TOLOWER "${dll}" lower)
      if(NOT lower IN_LIST NORVA_ALLOWED_IMPORTS AND NOT lower MATCHES "^api-ms-win-")
        list(APPEND errors "${file} imports ${dll}, which neither Max nor Windows provides")
      endif()
    endforeach()
  endif()
  set(${errors_var} ${errors} PARENT_SCOPE)
endfunction()
