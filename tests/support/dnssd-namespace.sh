#!/usr/bin/env bash
# Runs a DNS-SD test inside a private network and mount namespace that has
# only loopback and a pair of virtual interfaces joined to each other
# (nothing leaves the namespace), with a dbus-daemon and an avahi-daemon of
# its own (allow-interfaces=lo and one end of the pair, so that a service is
# seen on two interfaces). Nothing is announced on the machine's real
# interfaces; both daemons are stopped by pid when the test ends.
#   dnssd-namespace.sh <test executable> [arguments]
set -euo pipefail

if [ "${TESSALY_IN_DNSSD_NAMESPACE:-}" != 1 ]; then
  export TESSALY_IN_DNSSD_NAMESPACE=1
  unshare_args=(-n -m)
  [ "$(id -u)" = 0 ] || unshare_args=(-r -n -m)
  exec unshare "${unshare_args[@]}" "$0" "$@"
fi

# Not under TMPDIR: the test empties that folder when it starts.
work=$(mktemp -d /tmp/tessaly-dnssd.XXXXXX)
dbus_pid=""
avahi_pid=""
cleanup() {
  [ -n "$avahi_pid" ] && kill "$avahi_pid" 2>/dev/null && wait "$avahi_pid" 2>/dev/null || true
  [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null && wait "$dbus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
# The second interface: one end of a pair whose other end stays in the
# namespace, on an address of the documentation range.
ip link add tessaly0 type veth peer name tessaly1
ip addr add 198.51.100.1/24 dev tessaly0
ip link set tessaly1 up
ip link set tessaly0 up
export TESSALY_DNSSD_PRIVATE_INTERFACES="tessaly0 tessaly1"
# The daemon keeps its pid file and socket under /run: a private one.
mount -t tmpfs tmpfs /run
mkdir -p /run/avahi-daemon /run/dbus

cat > "$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
cat > "$work/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo,tessaly0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF

dbus-daemon --config-file="$work/bus.conf" --nofork --nopidfile &
dbus_pid=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/bus"
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done

avahi-daemon -f "$work/avahi.conf" --no-drop-root --no-chroot --no-rlimits --no-proc-title \
  > "$work/avahi.log" 2>&1 &
avahi_pid=$!
for _ in $(seq 100); do grep -q "Server startup complete" "$work/avahi.log" 2>/dev/null && break; sleep 0.05; done

status=0
"$@" || status=$?
[ "$status" = 0 ] || cat "$work/avahi.log" >&2
exit "$status"
