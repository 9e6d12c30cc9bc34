# Sourced by the Ardour tests, once `work` names the test's temporary
# folder: the private JACK server's start and stop, the cleanup of that
# folder, and how a run that failed because Ardour lost its JACK connection
# shows, so that such a run, and only such a run, is started over on a fresh
# server.

jackPid=""

stopJack() {
    [ -n "$jackPid" ] || return 0
    # timeout(1) passes TERM on to jackd; a jackd that ignores it is killed
    # with its whole process group, which timeout(1) leads.
    kill -TERM "$jackPid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$jackPid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$jackPid" 2>/dev/null && kill -KILL -- "-$jackPid" 2>/dev/null
    wait "$jackPid" 2>/dev/null
    jackPid=""
}

cleanup() {
    stopJack
    if [ -n "${TAMAROK_KEEP_ARDOUR_FOLDER:-}" ]; then
        echo "kept $work"
    else
        rm -rf "$work"
    fi
}

# The server is the one JACK_DEFAULT_SERVER names; the test exports it first.
startJack() {
    timeout -k 5 150 jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
    jackPid=$!
    for _ in $(seq 50); do
        kill -0 "$jackPid" 2>/dev/null || break
        timeout 5 jack_lsp >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    cat "$work/jackd.log"
    fail "the JACK server $JACK_DEFAULT_SERVER did not start"
}

# Ardour 7.3 on jack2 1.9.21 now and then loses its JACK connection while a
# session starts: its auto-connect thread sends a metadata request (a port's
# pretty name) on the client's request socket while its main thread is
# sending another, the two interleave, and jackd drops the client ("Unknown
# request" in jackd's output, "JACK HALTED" in Ardour's). Or jackd cannot
# connect back to the socket of the client Ardour opens to probe the server
# ("Cannot connect client socket"), or cannot tell a new client that it has
# joined ("Cannot notify add client"), and Ardour cannot start its engine.
# Most of it came from the tests running side by side, which they no longer
# do (CMakeLists.txt); what is left is the host's, and is started over.
readonly kAttempts=6
readonly kArdourJackBreakage='JACK HALTED|JackSocketClientChannel read fail|Could not read result|engine stopped: its JACK connection broke'
readonly kServerJackBreakage='Unknown request|CheckSize error|Cannot connect client socket|Cannot notify add client'
