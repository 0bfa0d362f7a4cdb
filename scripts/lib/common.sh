# Shared by scripts/run and scripts/test: configuring and building the tree.
# Source it; it sets ROOT, DEPS and JOBS.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export ORVANE_DEPS=${ORVANE_DEPS:-$HOME/.cache/orvane-deps}
DEPS=$ORVANE_DEPS
JOBS=${ORVANE_JOBS:-$(nproc)}

# The compiler cache must hold both builds of a cold run of the whole
# project, and what the last run left beside it (docs/building.md): raise
# its size limit to that, never lower it.
ORVANE_CCACHE_SIZE_GB=20
if command -v ccache >/dev/null 2>&1; then
  _ccache_max=$(ccache --get-config max_size 2>/dev/null || echo 0)
  _ccache_gb=${_ccache_max%%[.GMKT]*}
  case $_ccache_max in
    *T*) _ccache_gb=$((_ccache_gb * 1024)) ;;
    *G*) ;;
    *) _ccache_gb=0 ;;
  esac
  if [[ $_ccache_max != 0 ]] && ((_ccache_gb < ORVANE_CCACHE_SIZE_GB)); then
    ccache --max-size="${ORVANE_CCACHE_SIZE_GB}G" >/dev/null
  fi
  unset _ccache_max _ccache_gb
fi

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
