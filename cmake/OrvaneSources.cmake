# Every library takes the sources of its folders by glob, so that adding a file
# needs no edit of a build file.
function(orvane_glob_sources out_var dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h")
  set(${out_var} ${_sources} PARENT_SCOPE)
endfunction()

# A layer library is a shared library that must resolve every symbol it uses from
# itself and the layers below it: a call that points upwards fails to link.
function(orvane_layer_library name)
  add_library(${name} SHARED ${ARGN})
  # Less for the dynamic loader to do when the program starts: inline functions stay
  # inside the library that uses them, calls to the library's own functions are bound
  # when it is linked, and the relocations left that need no symbol are stored packed.
  set_target_properties(${name} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions" "LINKER:-z,pack-relative-relocs")
  # The sanitizer runtimes are linked into the programs only, so in the sanitizer build a
  # library's calls into them resolve there; the normal build keeps the check.
  if(NOT ORVANE_SANITIZE)
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()
