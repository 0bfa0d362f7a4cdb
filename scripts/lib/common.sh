# Shared by scripts/run and scripts/test: configuring and building the tree.
# Source it; it sets ROOT, DEPS and JOBS.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ORVANE_DEPS=${ORVANE_DEPS:-$HOME/.cache/orvane-deps}
DEPS=$ORVANE_DEPS
JOBS=${ORVANE_JOBS:-$(nproc)}

# orvane_configure PLATFORM — PLATFORM is linux or windows. Configures
# build/PLATFORM once; after that Ninja re-runs CMake by itself when a
# CMakeLists.txt changes.
orvane_configure() {
  local platform=$1
  local dir=$ROOT/build/$platform
  if [[ -f $dir/build.ninja && -f $dir/CMakeCache.txt ]]; then
    return 0
  fi
  local -a args=(-G Ninja -S "$ROOT" -B "$dir" -DORVANE_DEPS_DIR="$DEPS")
  if [[ $platform == windows ]]; then
    args+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake")
  fi
  echo "== configuring build/$platform"
  cmake "${args[@]}"
}

# orvane_build PLATFORM — configure if needed, then build everything.
orvane_build() {
  local platform=$1
  orvane_configure "$platform" || return 1
  echo "== building build/$platform"
  cmake --build "$ROOT/build/$platform" -j "$JOBS"
}
