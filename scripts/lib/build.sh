# Shared by the scripts: configure and build one preset, quietly unless it fails.
# usage: build_preset PRESET [TARGET...]
build_preset() {
  local preset=$1
  shift
  local log="build/$preset.log"
  mkdir -p build
  if [[ ! -f "build/$preset/build.ninja" ]]; then
    cmake --preset "$preset" >"$log" 2>&1 || { cat "$log"; return 1; }
  fi
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build --preset "$preset" "${targets[@]}" >"$log" 2>&1 || { grep -E -A5 'error|FAILED' "$log" | head -80; return 1; }
}
