# Shared by the scripts: named steps with their times, and the compiler's
# progress shown while a build runs.

# usage: step_start NAME
# Says which step starts; step_end says how long it took.
step_start() {
  step_name=$1
  step_started=$SECONDS
  echo "run: $step_name…"
}

step_end() {
  local took=$((SECONDS - step_started))
  printf 'run: %s took %dm %02ds\n' "$step_name" $((took / 60)) $((took % 60))
}

# usage: ... | build_progress
# Reads the build tool's output and shows its "[n/N]" counter: one line
# rewritten in place on a terminal, otherwise a plain line at each tenth of
# the way, so a log stays short.
build_progress() {
  local line done_count total last_tenth=-1 shown=0
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done_count=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
    if [[ -t 1 ]]; then
      printf '\r  compiling [%s/%s]' "$done_count" "$total"
      shown=1
    elif ((done_count * 10 / total != last_tenth)); then
      last_tenth=$((done_count * 10 / total))
      printf '  compiling [%s/%s]\n' "$done_count" "$total"
    fi
  done
  ((shown)) && printf '\n'
  return 0
}
