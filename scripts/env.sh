# Sourced by the project's scripts: what Qt needs on this machine.

# Qt wants a private runtime directory.
if [[ -z ${XDG_RUNTIME_DIR:-} || ! -d ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR=/tmp/tivano-runtime-$(id -u)
fi
mkdir -p "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"

# The browser engine refuses to start its sandbox as root.
if [[ $(id -u) -eq 0 ]]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# ccache reuses what another checkout of the same sources compiled: paths
# inside the tree are hashed relative to it, and not the build directory.
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_NOHASHDIR=1

# Configures (when needed) and builds into build/. ./run.sh and ./test.sh
# share one configuration (warnings as errors), so neither rebuilds the
# other's tree.
tivano_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIVANO_WERROR=ON >/dev/null
  cmake --build build
}
