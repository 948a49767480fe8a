#!/usr/bin/env bash
# The keychain commands against a real Secret Service: a private D-Bus session
# with a keyring daemon unlocked for this run, driven through olvy-invoke.
#   real_keyring.sh [PATH-TO-OLVY-INVOKE]   (default: scripts/invoke, which builds it)
set -euo pipefail

invoke="${1:-$(cd "$(dirname "$0")/../.." && pwd)/scripts/invoke}"
for tool in dbus-run-session gnome-keyring-daemon dbus-send; do
  command -v "$tool" >/dev/null || { echo "real_keyring: $tool is missing; run scripts/setup." >&2; exit 1; }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/run"
# Every per-user folder points into the scratch folder: the keyring file, the
# log and the workspace never touch the real home.
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
unset OLVY_WORKSPACE_DIR DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

cat >"$scratch/calls" <<'CALLS'
{"cmd":"keychain_get","args":{"key":"olvy_refresh"}}
{"cmd":"keychain_set","args":{"key":"olvy_refresh","value":"first"}}
{"cmd":"keychain_set","args":{"key":"olvy_refresh","value":"tok \"q\" 1"}}
{"cmd":"keychain_get","args":{"key":"olvy_refresh"}}
{"cmd":"keychain_get","args":{"key":"Olvy_refresh"}}
{"cmd":"keychain_delete","args":{"key":"olvy_refresh"}}
{"cmd":"keychain_get","args":{"key":"olvy_refresh"}}
{"cmd":"keychain_delete","args":{"key":"olvy_refresh"}}
CALLS
cat >"$scratch/expected" <<'EXPECTED'
{"seq":1,"cmd":"keychain_get","ok":null}
{"seq":2,"cmd":"keychain_set","ok":null}
{"seq":3,"cmd":"keychain_set","ok":null}
{"seq":4,"cmd":"keychain_get","ok":"tok \"q\" 1"}
{"seq":5,"cmd":"keychain_get","ok":null}
{"seq":6,"cmd":"keychain_delete","ok":null}
{"seq":7,"cmd":"keychain_get","ok":null}
{"seq":8,"cmd":"keychain_delete","ok":null}
EXPECTED

# Inside the private session: start the daemon with a throw-away password on
# its standard input, wait until it owns the Secret Service name (otherwise
# the bus would start a second, locked one), then run the calls.
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "%s" "olvy-test-$$-$RANDOM" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  for _ in $(seq 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
      break
    fi
    sleep 0.1
  done
  "$1" --timeout 60 <"$2/calls" >"$2/answers"
' real_keyring "$invoke" "$scratch" 2> >(grep -v "Failed to set fd limit" >&2)

if ! diff -u "$scratch/expected" "$scratch/answers"; then
  echo "real_keyring: the answers above differ from the expected ones." >&2
  exit 1
fi
echo "real_keyring: set, read back, deleted and read as null through the Secret Service."
