# Shared by scripts/package and scripts/lib/check_packages: what the player's
# packages are called and where they are. Source it after common.sh.

PACKAGES=$ROOT/build/packages

# package_version PLATFORM — the project's version as the tree build/PLATFORM
# was configured with (project(... VERSION ...) of CMakeLists.txt); nothing
# when the tree isn't configured.
package_version() {
  local cache=$ROOT/build/$1/CMakeCache.txt
  [[ -f $cache ]] || return 1
  sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache"
}

# package_stem PLATFORM — "orvane-<version>-<platform>-x64": the package's
# file name without its ending, and the folder it unpacks into.
package_stem() {
  local version
  version=$(package_version "$1") || return 1
  [[ -n $version ]] || return 1
  echo "orvane-$version-$1-x64"
}

# package_ending PLATFORM — the archive's ending: a zip for Windows, a
# gzip-compressed tarball for Linux.
package_ending() {
  if [[ $1 == windows ]]; then echo .zip; else echo .tar.gz; fi
}

# program_name PLATFORM — the program's file name in the package.
program_name() {
  if [[ $1 == windows ]]; then echo orvane.exe; else echo orvane; fi
}

# system_library PATH — whether a resolved library lies in the system's
# library folders, and so is the player's system's, not the package's.
system_library() {
  [[ $1 == /lib/* || $1 == /lib64/* || $1 == /usr/lib/* || $1 == /usr/lib64/* ]]
}

# needed_libraries FILE — the shared libraries FILE needs, as ldd finds
# them: one "<name> <path>" line each, "<name> not found" for one it can't
# find.
needed_libraries() {
  ldd "$1" | sed -n 's/^[[:space:]]*\([^ ]*\) => \(.*\) (0x[0-9a-f]*)$/\1 \2/p
                   s/^[[:space:]]*\([^ ]*\) => not found$/\1 not found/p'
}
