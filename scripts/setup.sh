#!/usr/bin/env bash
# Installs every system package the project needs, by name, with apt.
# Does nothing when all of them are already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-webengine-dev qt6-webengine-dev-tools
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libvpx-dev libopus-dev libfftw3-dev libasound2-dev
  qt6-httpserver-dev qt6-websockets-dev
  libenet-dev libsimpleini-dev libpugixml-dev libssl-dev libsqlite3-dev
  libasound2-dev libgif-dev protobuf-compiler libprotobuf-dev
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  xvfb xauth fontconfig fonts-wqy-microhei lldb
  postgresql libpq-dev redis-server libhiredis-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The chat views and dialogs name the font "宋体"/"SimSun": let it resolve to the CJK font.
alias_file=/etc/fonts/conf.d/65-tivano-simsun.conf
if [[ ! -f $alias_file ]]; then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
  $SUDO tee "$alias_file" >/dev/null <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>宋体</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>SimSun</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
</fontconfig>
XML
  fc-cache -f >/dev/null 2>&1 || true
fi

# PostgreSQL refuses to run as root: the tests' private clusters run as this
# unprivileged system user.
if ! id tivano-pg >/dev/null 2>&1; then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
  $SUDO useradd --system --no-create-home --shell /usr/sbin/nologin tivano-pg
fi
