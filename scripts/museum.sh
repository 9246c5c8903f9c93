#!/usr/bin/env bash
# Set-up, build and run on a Debian machine.
#   scripts/museum.sh run [museum arguments...]   build and run the client
#                                                 against the local servers
#   scripts/museum.sh test                        build and run every test: g++,
#                                                 then clang with ASan+UBSan (and
#                                                 the short fuzz runs), then the
#                                                 thread tests with TSan
#   scripts/museum.sh stress [N]                  run every threaded test binary
#                                                 N times (default 20) shuffled,
#                                                 under ASan and TSan, several at
#                                                 once, then the road script ten
#                                                 times against fresh servers
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

packages=(g++ clang libclang-rt-14-dev llvm cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libboost-dev libboost-system-dev
          libcurl4-openssl-dev libssl-dev zlib1g-dev libyaml-cpp-dev libpugixml-dev
          iproute2 libenet-dev
          libcairo2-dev libpango1.0-dev fonts-wqy-microhei)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        echo "installing: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

# build DIR TYPE [cmake options...] [-- targets...]
build() {
    local dir="$1" type="$2"
    shift 2
    local options=() targets=()
    while (($#)); do
        [ "$1" = "--" ] && { shift; targets=("$@"); break; }
        options+=("$1")
        shift
    done
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
    if ((${#targets[@]})); then
        cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}

# The test executables whose tests use threads (sockets, HTTP, WebSocket, log
# threads, the end-to-end runs); they also run under ThreadSanitizer. A
# library whose tests start threads adds its test executable here.
tsan_targets=(test_engine test_app test_assets test_ui test_game test_screens test_netlib test_netfw test_sdk
              test_console test_console_remote test_client)

# A sanitizer report fails the test that caused it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp"

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        install_missing
        # Only what this command runs: the client, the local servers and the bundle builder.
        build build-release Release -- museum museum_local_servers bundle_builder
        # The local account and game servers, unless servers are named.
        servers=""
        case " $* " in
            *" --account-server "*|*" --game-server "*) ;;
            *)
                # The hot-update server's set (and the shipped set for --bundles), from res/HotUpdate.
                hot=build-release/hotupdate
                version=$(sed -n 's/.*"version": *"\([^"]*\)".*/\1/p' res/engine.json)
                rm -rf "$hot"
                for set in shipped server; do
                    out="$hot/shipped"
                    [ "$set" = server ] && out="$hot/server/Android/$version"
                    desc=HotUpdate/bundles.json
                    [ "$set" = server ] && desc=HotUpdate/server.json
                    build-release/tools/bundle_builder res "$out" --description "HotUpdate/$set-version.json" >/dev/null
                    build-release/tools/bundle_builder res "$out" --description "$desc" >/dev/null
                done
                build-release/tests/museum_local_servers --tables res/Tables --files "$hot/server" >/dev/null 2>build-release/local_servers.log &
                servers=$!
                trap 'kill "$servers" 2>/dev/null; wait "$servers" 2>/dev/null' EXIT
                for _ in $(seq 50); do
                    grep -q "listening on 127.0.0.1:18081" build-release/local_servers.log 2>/dev/null && break
                    kill -0 "$servers" 2>/dev/null || { cat build-release/local_servers.log >&2; exit 1; }
                    sleep 0.1
                done
                ;;
        esac
        build-release/client/museum "$@"
        ;;
    test)
        install_missing
        step() { echo "== $1 (at ${SECONDS} s)"; }
        step "g++ build and suite"
        build build-test Debug
        ctest --test-dir build-test -j "$(nproc)" --output-on-failure --timeout 300
        # With clang under AddressSanitizer and UndefinedBehaviorSanitizer: the
        # whole suite, then each fuzz harness for its short fixed run.
        step "clang ASan+UBSan build, suite and short fuzz runs"
        build build-asan Debug -DCMAKE_CXX_COMPILER=clang++ -DMUSEUM_SANITIZE=address -DMUSEUM_FUZZ=ON
        ctest --test-dir build-asan -j "$(nproc)" --output-on-failure --timeout 600
        # The tests that use threads under ThreadSanitizer.
        step "clang TSan build and thread tests"
        build build-tsan Debug -DCMAKE_CXX_COMPILER=clang++ -DMUSEUM_SANITIZE=thread -DMUSEUM_BUILD_BENCH=OFF \
            -- "${tsan_targets[@]}"
        ctest --test-dir build-tsan -j "$(nproc)" --output-on-failure --timeout 600 -E '_NOT_BUILT$'
        step "done"
        ;;
    stress)
        runs="${1:-20}"
        [[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 stress [N]" >&2; exit 2; }
        install_missing
        step() { echo "== $1 (at ${SECONDS} s)"; }
        step "clang ASan+UBSan build"
        build build-asan Debug -DCMAKE_CXX_COMPILER=clang++ -DMUSEUM_SANITIZE=address -DMUSEUM_FUZZ=ON \
            -- "${tsan_targets[@]}" museum museum_local_servers
        step "clang TSan build"
        build build-tsan Debug -DCMAKE_CXX_COMPILER=clang++ -DMUSEUM_SANITIZE=thread -DMUSEUM_BUILD_BENCH=OFF \
            -- "${tsan_targets[@]}"
        logs="build-stress/logs"
        rm -rf build-stress
        mkdir -p "$logs"
        # One line a run: tree, binary, seed. Each run shuffles with its own seed.
        jobs_file="build-stress/runs"
        for tree in asan tsan; do
            for t in "${tsan_targets[@]}"; do
                [ -x "build-$tree/tests/$t" ] || { echo "missing build-$tree/tests/$t" >&2; exit 1; }
                for _ in $(seq "$runs"); do
                    echo "$tree $t $((RANDOM * 32768 + RANDOM + 1))"
                done
            done
        done | shuf > "$jobs_file"
        total=$(wc -l < "$jobs_file")
        parallel="${STRESS_JOBS:-$(( $(nproc) / 2 ))}"
        ((parallel > 0)) || parallel=1
        step "$total runs, $parallel at once"
        run_one() {
            local tree="$1" t="$2" seed="$3" log="$logs/$1-$2-$3.log"
            if timeout 900 "build-$tree/tests/$t" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1; then
                rm -f "$log"
            else
                echo "FAILED: $tree $t seed $seed (exit $?): build-$tree/tests/$t --gtest_shuffle --gtest_random_seed=$seed; log $log"
            fi
        }
        export -f run_one
        export logs
        xargs -P "$parallel" -L 1 bash -c 'run_one "$@"' _ < "$jobs_file" | tee build-stress/failures
        failed=$(wc -l < build-stress/failures)
        # The end-to-end road against fresh local servers, with the ASan build.
        step "road script, ten times"
        road_failed=0
        for i in $(seq 10); do
            data="$(mktemp -d)"
            log="$logs/road-$i.log"
            build-asan/tests/museum_local_servers --tables res/Tables >"$log.servers" 2>&1 &
            servers=$!
            for _ in $(seq 100); do
                grep -q "listening on 127.0.0.1:18081" "$log.servers" 2>/dev/null && break
                sleep 0.1
            done
            if timeout 600 build-asan/client/museum --script res/Scripts/MainRoad.txt --data "$data" >"$log" 2>&1; then
                rm -f "$log" "$log.servers"
            else
                echo "FAILED: road script run $i (exit $?); log $log, servers $log.servers" | tee -a build-stress/failures
                road_failed=$((road_failed + 1))
            fi
            kill "$servers" 2>/dev/null
            wait "$servers" 2>/dev/null || true
            rm -rf "$data"
        done
        step "done: $failed of $total test runs and $road_failed of 10 road runs failed"
        ((failed == 0 && road_failed == 0))
        ;;
    *)
        echo "usage: $0 run [museum arguments...] | test | stress [N]" >&2
        exit 2
        ;;
esac
