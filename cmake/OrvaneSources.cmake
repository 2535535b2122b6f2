# Every library takes the sources of its folder by glob, so that adding a file
# needs no edit of a build file.
function(orvane_glob_sources out_var dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    "${dir}/*.cpp" "${dir}/*.h")
  set(${out_var} ${_sources} PARENT_SCOPE)
endfunction()
