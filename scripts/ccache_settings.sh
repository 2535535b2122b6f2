# Sourced by the build scripts: how ccache is to treat this tree. Each setting keeps a
# value that the caller has already exported.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# Debug information names the build folder; without this a clone in another folder (CI,
# a second worktree) would miss every cached object.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# The precompiled headers are made in the same build that uses them, just before the files
# that include them, and hold the definitions and times they were made with: without
# this ccache would refuse every file that uses one.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# On a miss ccache would otherwise run the preprocessor over the file (and its precompiled
# headers) before compiling it, for a second chance at a hit that a fresh clone of the
# same tree never needs; the list of included files that the compiler writes anyway
# (-MD) serves ccache as well.
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
