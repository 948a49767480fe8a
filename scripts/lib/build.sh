# Shared by the scripts: configure and build one preset, quietly unless it fails
# (with OLVY_BUILD_PROGRESS=1, showing the compiler's progress).

# The compiler cache keys on paths below the checkout, not on where the checkout
# is, so a second clone on the same machine finds what the first one compiled.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$repo_root/scripts/lib/steps.sh"
export CCACHE_BASEDIR="$repo_root"
export CCACHE_NOHASHDIR=1

# The interface, built once and shared by every build tree (OLVY_WEB_DIST).
web_dist="$repo_root/build/web-dist"

# usage: build_web
# Builds web/ into build/web-dist. The folder is replaced only when a file in
# it changed, so an unchanged interface repacks and relinks nothing.
build_web() {
  local fresh="$repo_root/build/web-dist.new"
  local log="$repo_root/build/web-build.log"
  mkdir -p "$repo_root/build"
  rm -rf "$fresh"
  (cd "$repo_root/web" && npm run --silent build -- --outDir "$fresh" --emptyOutDir --logLevel warn) \
    >"$log" 2>&1 || { cat "$log"; return 1; }
  if [[ -d "$web_dist" ]] && diff -rq "$fresh" "$web_dist" >/dev/null 2>&1; then
    rm -rf "$fresh"
  else
    rm -rf "$web_dist" && mv "$fresh" "$web_dist"
  fi
}

# usage: build_preset PRESET [TARGET...]
# Packs build/web-dist as it is (building it only when missing); a script that
# shows the interface calls build_web first.
build_preset() {
  local preset=$1
  shift
  local log="build/$preset.log"
  mkdir -p build
  [[ -f "$web_dist/index.html" ]] || build_web || return 1
  # Configured again when the presets changed, so a preset's settings reach a tree made before.
  if [[ ! -f "build/$preset/build.ninja" ]] || [[ CMakePresets.json -nt "build/$preset/CMakeCache.txt" ]] ||
    ! grep -qxF "OLVY_WEB_DIST:PATH=$web_dist" "build/$preset/CMakeCache.txt"; then
    cmake --preset "$preset" -DOLVY_WEB_DIST="$web_dist" >"$log" 2>&1 || { cat "$log"; return 1; }
  fi
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  local failed=0
  if [[ "${OLVY_BUILD_PROGRESS:-}" == 1 ]]; then
    # The build's status goes through a file: a pipeline's own status depends on pipefail.
    {
      if cmake --build --preset "$preset" "${targets[@]}" 2>&1; then echo 0 >"$log.status"; else echo 1 >"$log.status"; fi
    } | tee "$log" | build_progress
    [[ "$(cat "$log.status")" == 0 ]] || failed=1
    rm -f "$log.status"
  else
    cmake --build --preset "$preset" "${targets[@]}" >"$log" 2>&1 || failed=1
  fi
  ((failed == 0)) || { grep -E -A5 'error|FAILED' "$log" | head -80; return 1; }
}
