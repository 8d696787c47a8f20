#!/bin/sh
# Runs a command inside a private D-Bus session bus with its own unlocked gnome-keyring secret
# service, so keychain tests never touch the user's real keyring:
#     with-secret-service.sh [--bus-only] COMMAND [ARGUMENTS...]
# --bus-only runs the bus without any secret service, to test that case. HOME, the XDG folders,
# the bus socket and the keyring files live in a fresh temporary folder that is removed at the
# end. The bus has no service folders, so nothing is started on demand: only the daemon started
# here answers. The exit status is COMMAND's.
set -eu

if [ "${BRINDLEX_SECRET_SERVICE_ROOT:-}" = "" ]; then
    bus_only=0
    if [ "${1:-}" = "--bus-only" ]; then
        bus_only=1
        shift
    fi
    if [ "$#" -eq 0 ]; then
        echo "usage: $0 [--bus-only] COMMAND [ARGUMENTS...]" >&2
        exit 2
    fi
    root=$(mktemp -d "${TMPDIR:-/tmp}/brindlex-secret-service.XXXXXX")
    trap 'rm -rf "$root"' EXIT
    mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/state" "$root/run"
    chmod 700 "$root/run"
    cat >"$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    # The bus daemon's own messages (as root it warns that it cannot raise its file limit) go to
    # a log, not into the test output.
    cat >"$root/dbus-daemon" <<DAEMON
#!/bin/sh
exec dbus-daemon "\$@" 2>>"$root/dbus-daemon.log"
DAEMON
    chmod +x "$root/dbus-daemon"
    status=0
    HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
        XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/run" \
        BRINDLEX_SECRET_SERVICE_ROOT="$root" BRINDLEX_SECRET_SERVICE_BUS_ONLY="$bus_only" \
        dbus-run-session --config-file="$root/bus.conf" --dbus-daemon="$root/dbus-daemon" \
        -- "$0" "$@" || status=$?
    exit "$status"
fi

# Inside the private bus: start the daemon with a throw-away password that creates and unlocks
# the login keyring, wait until it owns the Secret Service name, run the command, stop the daemon.
root=$BRINDLEX_SECRET_SERVICE_ROOT
bus_only=$BRINDLEX_SECRET_SERVICE_BUS_ONLY
unset BRINDLEX_SECRET_SERVICE_ROOT BRINDLEX_SECRET_SERVICE_BUS_ONLY
if [ "$bus_only" = 1 ]; then
    exec "$@"
fi

printf '%s' "brindlex-test" \
    | gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$root/gnome-keyring.log" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
        | grep -q "boolean true"
}
tries=0
until owned; do
    tries=$((tries + 1))
    if [ "$tries" -ge 250 ] || ! kill -0 "$daemon" 2>/dev/null; then
        echo "with-secret-service.sh: gnome-keyring-daemon did not start" >&2
        cat "$root/gnome-keyring.log" >&2
        exit 1
    fi
    sleep 0.02
done

status=0
"$@" || status=$?
exit "$status"
