# Debian packages the build, the tests and the demo need; sourced by the
# scripts. Installs the missing ones when run as root.
VORD_DEBIAN_PACKAGES="cmake g++ make pkg-config libgtest-dev libgmock-dev libflac-dev
  libcurl4-openssl-dev octave liboctave-dev octave-parallel gnuplot-nox fonts-freefont-otf
  clang libclang-rt-14-dev valgrind libbenchmark-dev iproute2"

install_deps() {
  local missing="" p
  for p in $VORD_DEBIAN_PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "Missing Debian packages:$missing (install them with apt-get as root)" >&2
    return 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends $missing
}
