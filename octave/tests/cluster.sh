#!/usr/bin/env bash
# vord_map on cluster servers on this machine: network namespaces made
# here (a veth pair between two of them, their loopbacks; nothing on the
# machine's own network), a host name each (its own UTS namespace, and a
# hosts file in the scratch folder bound over /etc/hosts inside the
# namespace's own mount namespace: nothing of the machine's /etc changes),
# a server in each started by vord_server as an
# ordinary user (nobody), and the client (octave/tests/cluster_client.m) in
# the first namespace. A third namespace, joined to the first by a veth pair
# of its own, holds a server without the layer on its path (the ports of a
# stopped server stay taken for a while, so it is not the second one
# restarted). A fourth, joined to the first likewise, holds a server with
# the layer again: the second and the fourth are each lost (every process
# of the namespace killed) while a batch runs, at the request of the batch
# function. Everything started is stopped, and everything made
# removed, on any exit. Skips (exit 0, with a message) where namespaces
# cannot be made (not root, no ip/unshare/setpriv, no parallel package).
#   bash octave/tests/cluster.sh [MEXDIR]     (default: build/octave/mex)
# The benchmark runs its own client on the first two servers instead:
# VORD_CLUSTER_CLIENT is then the Octave code it runs (@HOSTS@ stands for
# the cell of their names), in VORD_CLUSTER_RECORDS, the servers' WFDB path,
# with the folders of VORD_CLUSTER_PATH (separated by ':') on their path.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
mex=${1:-$root/build/octave/mex}

skip() { echo "cluster test skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
for tool in ip unshare setpriv octave-cli; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x /usr/libexec/octave-pserver ] || command -v octave-pserver >/dev/null ||
  skip "the parallel package's octave-pserver is missing (Debian: octave-parallel)"
[ -e "$mex/VORD_isigopen.mex" ] || { echo "cluster test: no modules in $mex (build them first)" >&2; exit 1; }
mex=$(cd "$mex" && pwd)   # the client and the servers start in other folders

# Names of this run only.
tag=vc$$
hosts=("$tag-a" "$tag-b" "$tag-c" "$tag-d")
addresses=(10.231.0.1 10.231.0.2 10.231.1.3 10.231.2.4)
scratch=$(mktemp -d /tmp/vord-cluster.XXXXXX)
made=()

watcher=
cleanup() {
  set +e
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  for host in "${hosts[@]}"; do
    # Every process left in the namespace was started here: the server and
    # its connections' processes.
    if ip netns list | grep -qw "$host"; then
      for pid in $(ip netns pids "$host"); do kill -9 "$pid"; done
      ip netns del "$host"
    fi
    rm -f "/tmp/.octave-$host.pid" /tmp/octave_error-"$host".log /tmp/octave_error-"$host".bak \
      /tmp/octave_error-"$host"_*.log
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if ! ip netns add "${hosts[0]}" 2>/dev/null; then
  skip "cannot make a network namespace here"
fi
ip netns add "${hosts[1]}"
ip netns add "${hosts[2]}"
ip netns add "${hosts[3]}"
# Each host's view of the names: the servers look up their peers both ways,
# so a name stands for the address its host has on the link they share.
views=("${addresses[0]} ${hosts[0]}|${addresses[1]} ${hosts[1]}|${addresses[2]} ${hosts[2]}|${addresses[3]} ${hosts[3]}"
       "${addresses[0]} ${hosts[0]}|${addresses[1]} ${hosts[1]}"
       "10.231.1.1 ${hosts[0]}|${addresses[2]} ${hosts[2]}"
       "10.231.2.1 ${hosts[0]}|${addresses[3]} ${hosts[3]}")
for i in 0 1 2 3; do
  host=${hosts[$i]}
  ip netns exec "$host" ip link set lo up
  { echo "127.0.0.1 localhost"; tr '|' '\n' <<<"${views[$i]}"; } >"$scratch/hosts-$host"
done
# in_host HOST COMMAND...: COMMAND in HOST's namespace, with HOST's view of
# the names as its /etc/hosts (ip netns exec gives it a mount namespace of
# its own, so the bind stays there).
in_host() {
  local host=$1
  shift
  ip netns exec "$host" sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' "$scratch/hosts-$host" "$@"
}
# link NAME-A HOST-A ADDRESS-A NAME-B HOST-B ADDRESS-B: a veth pair, /24.
link() {
  ip link add "$1" netns "$2" type veth peer name "$4" netns "$5"
  ip netns exec "$2" ip addr add "$3/24" dev "$1"
  ip netns exec "$5" ip addr add "$6/24" dev "$4"
  ip netns exec "$2" ip link set "$1" up
  ip netns exec "$5" ip link set "$4" up
}
link "$tag-ab" "${hosts[0]}" "${addresses[0]}" "$tag-ba" "${hosts[1]}" "${addresses[1]}"
link "$tag-ac" "${hosts[0]}" 10.231.1.1 "$tag-ca" "${hosts[2]}" "${addresses[2]}"
link "$tag-ad" "${hosts[0]}" 10.231.2.1 "$tag-da" "${hosts[3]}" "${addresses[3]}"

# The records (written by the client) and the servers' home, readable by nobody.
chmod 755 "$scratch"
mkdir -p "$scratch/records" "$scratch/home"
chown nobody "$scratch/home"
records=${VORD_CLUSTER_RECORDS:-$scratch/records}

# start_server HOST [layer|bare]: vord_server as nobody in HOST's namespace,
# or (bare) the server program alone, without the layer on its path.
start_server() {
  local host=$1 how=${2:-layer} start
  if [ "$how" = layer ]; then
    start="octave-cli --no-history --norc --eval \"addpath('$mex'); addpath('$root/highlevel'); vord_server('wfdb', '$records', 'path', strsplit('${VORD_CLUSTER_PATH:-}', ':'));\""
  else
    start="/usr/libexec/octave-pserver --octave-binary=$(command -v octave-cli) --no-auth"
  fi
  in_host "$host" unshare --uts sh -c "hostname $host && exec setpriv --reuid=nobody --regid=nogroup \
    --clear-groups env HOME=$scratch/home $start" >"$scratch/start-$host.log" 2>&1 || true
  for _ in $(seq 300); do
    if ip netns exec "$host" bash -c 'exec 3<>/dev/tcp/127.0.0.1/12502' 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "cluster test: the server of $host does not listen; its start said:" >&2
  cat "$scratch/start-$host.log" >&2
  return 1
}

start_server "${hosts[0]}"
start_server "${hosts[1]}"
if [ -n "${VORD_CLUSTER_CLIENT:-}" ]; then
  cell="{'${hosts[0]}', '${hosts[1]}'}"
  code=${VORD_CLUSTER_CLIENT//@HOSTS@/$cell}
  (cd "$records" && in_host "${hosts[0]}" env HOME="$scratch" WFDB=. timeout -k 10 1800 octave-cli \
     --no-history --norc --no-window-system --eval "addpath('$mex'); addpath('$root/highlevel'); $code")
  exit
fi
start_server "${hosts[2]}" bare
start_server "${hosts[3]}"

# client MODE HOST HOST
client() {
  (cd "$scratch/records" && in_host "${hosts[0]}" env HOME="$scratch" WFDB=. \
     timeout -k 10 120 octave-cli --no-history --norc --no-window-system --eval \
     "addpath('$mex'); addpath('$root/highlevel'); addpath('$root/octave/tests'); cluster_client('$1', {'$2', '$3'})")
}
client full "${hosts[0]}" "${hosts[1]}"

# server_alone HOST: nothing of the batches is left on HOST's server: its
# namespace holds the server alone once the client's connections are closed.
server_alone() {
  local host=$1 left
  for _ in $(seq 100); do
    [ "$(ip netns pids "$host" | wc -l)" -eq 1 ] && return 0
    sleep 0.1
  done
  left=$(ip netns pids "$host" | wc -l)
  echo "cluster test: $left processes left in $host, the server alone expected" >&2
  return 1
}
server_alone "${hosts[0]}"
server_alone "${hosts[1]}"

# A server without the layer on its path: its share fails, the network stays.
client bare "${hosts[0]}" "${hosts[2]}"

# lose_server HOST: once a batch function on HOST asks for it (the file
# lose-HOST in the servers' home), every process of HOST's namespace is
# killed, as if its machine were gone (again until none is left: a process
# forked meanwhile would hold the server's sockets open). Gives up by itself
# after two minutes.
lose_server() {
  local host=$1 pids
  for _ in $(seq 1200); do
    if [ -e "$scratch/home/lose-$host" ]; then
      for _ in $(seq 100); do
        pids=$(ip netns pids "$host")
        [ -n "$pids" ] || return 0
        kill -9 $pids 2>/dev/null || true
        sleep 0.05
      done
      return 0
    fi
    sleep 0.1
  done
}
# A server is lost while a batch runs, one over host names (the second
# server), one over a connection of the caller (the fourth).
lose_server "${hosts[1]}" &
watcher=$!
client lost "${hosts[0]}" "${hosts[1]}"
wait "$watcher" || true
lose_server "${hosts[3]}" &
watcher=$!
client lostconnection "${hosts[0]}" "${hosts[3]}"
wait "$watcher" || true
watcher=
server_alone "${hosts[0]}"
echo "cluster test: passed"
