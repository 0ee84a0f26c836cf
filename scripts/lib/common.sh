# Shared by scripts/run, scripts/demo and scripts/screenshots (sourced, not run): builds the
# app and the local service, picks the scene graph, and starts the service with demo data on a
# free loopback port.

# build_targets TARGET... : builds them in ./build.
build_targets() {
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths inside the checkout are hashed relative to it, so a clone in another folder (as CI
    # makes) reuses what an earlier build compiled.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
  cmake --build build -j "$(nproc)" --target "$@"
}

build_app_and_service() { build_targets murvo murvo-service; }

# use_software_scene_graph_if_no_gpu HEADLESS : without a GPU (no render node) OpenGL is drawn
# by the CPU, and so it is under Xvfb (HEADLESS=1): there the software scene graph starts faster
# and uses less memory. With a GPU Qt's default, OpenGL, is the better one. QT_QUICK_BACKEND in
# the environment still wins.
use_software_scene_graph_if_no_gpu() {
  if [ -z "${QT_QUICK_BACKEND:-}" ] && { [ "$1" -eq 1 ] || ! compgen -G '/dev/dri/renderD*' >/dev/null; }; then
    export QT_QUICK_BACKEND=software
  fi
}

# no_display: true when neither an X11 nor a Wayland display is given.
no_display() { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }

# start_demo_service DATA_DIR [SERVICE_ARGS...]
# Sets service_pid, service_port, service_ca and service_account; stop_demo_service ends it.
# The caller traps EXIT to call stop_demo_service.
service_pid=
service_log=
start_demo_service() {
  local data=$1; shift
  service_log=$(mktemp "${TMPDIR:-/tmp}/murvo-service.XXXXXX")
  build/service/murvo-service --demo --listen 127.0.0.1:0 --data "$data" "$@" >"$service_log" 2>&1 &
  service_pid=$!

  # The service prints its CA file, then the listening line, once it serves.
  service_port=
  for _ in $(seq 1 300); do
    service_port=$(sed -n 's/^murvo-service listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$service_log")
    [ -n "$service_port" ] && break
    if ! kill -0 "$service_pid" 2>/dev/null; then
      echo "murvo-service exited:" >&2
      cat "$service_log" >&2
      return 1
    fi
    sleep 0.1
  done
  if [ -z "$service_port" ]; then
    echo "murvo-service did not start listening within 30 s:" >&2
    cat "$service_log" >&2
    return 1
  fi
  service_ca=$(sed -n 's/^murvo-service ca-file //p' "$service_log")
  service_account=$(sed -n 's/^murvo-service demo account //p' "$service_log")
}

stop_demo_service() {
  if [ -n "$service_pid" ] && kill -0 "$service_pid" 2>/dev/null; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  [ -n "$service_log" ] && rm -f "$service_log"
  service_pid=
}
