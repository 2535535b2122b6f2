# The sanitizer build (ORVANE_SANITIZE=ON, clang only): every target is compiled with
# AddressSanitizer and UndefinedBehaviorSanitizer, so that one build serves every test
# (the screens' too) and the fuzz targets under fuzz/, which add libFuzzer's coverage
# instrumentation to the libraries they link. Any finding ends the program with an error.
option(ORVANE_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets (clang)" OFF)

if(ORVANE_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVANE_SANITIZE needs clang (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Line tables are enough for the sanitizers' reports, and compile several times faster
  # than full debug information.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
  # clang 14 reports the coroutine frames' indirect calls as function-type mismatches.
  add_compile_options(
    -fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # What scripts/sanitize.sh builds: every test and the fuzz targets.
  add_custom_target(sanitize_checks)
endif()
