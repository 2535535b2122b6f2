# Precompiled headers: the Qt modules, QCoro's task and the standard headers that nearly
# every file includes are parsed once per library, and once per group of programs, instead
# of once per file.
#
# A target may reuse another's precompiled header only if both are compiled with the same
# definitions and code-generation flags (clang refuses a mismatch; gcc silently parses the
# headers again). Programs are compiled position-independent (-fPIE) and libraries -fPIC,
# so programs reuse the header of a program of their own kind (orvane_pch_program).
#
# Only clang gains from them here: gcc's header of these modules is some 360 MB, and
# loading it into each file costs more system time than parsing the headers saves, so the
# gcc build parses them as before.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_orvane_pch_default ON)
else()
  set(_orvane_pch_default OFF)
endif()
option(ORVANE_PCH "Precompile the headers that nearly every file includes" ${_orvane_pch_default})

set(ORVANE_PCH_STD_HEADERS <algorithm> <functional> <memory> <optional> <utility> <vector>)
set(ORVANE_PCH_QT_HEADERS <QtCore> <QtGui> <QtNetwork>)
set(ORVANE_PCH_QCORO_HEADERS <QCoro/QCoroTask>)
set(ORVANE_PCH_WIDGETS_HEADERS <QtWidgets>)
set(ORVANE_PCH_TEST_HEADERS <QtTest>)

# orvane_precompile_headers(<target> [QCORO] [WIDGETS] [TEST]): precompiles the standard
# and Qt headers, and QCoro's, the widgets' and Qt Test's where the target links them.
function(orvane_precompile_headers target)
  if(NOT ORVANE_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "QCORO;WIDGETS;TEST" "" "")
  set(headers ${ORVANE_PCH_STD_HEADERS} ${ORVANE_PCH_QT_HEADERS})
  foreach(part QCORO WIDGETS TEST)
    if(arg_${part})
      list(APPEND headers ${ORVANE_PCH_${part}_HEADERS})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# orvane_pch_program(<name> <links>...): a program that only holds a precompiled header
# for the programs that link the same libraries; they take it with
# orvane_reuse_precompiled_headers. Its own file is an empty main().
function(orvane_pch_program name)
  if(NOT ORVANE_PCH)
    return()
  endif()
  set(main "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${main}" CONTENT "int main() { return 0; }\n")
  add_executable(${name} EXCLUDE_FROM_ALL "${main}")
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

function(orvane_reuse_precompiled_headers target from)
  if(ORVANE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# clang stamps a precompiled header with the time it was made, so that ccache could never
# reuse one; without the stamp the cached header is the same in every build.
if(ORVANE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
