# Sourced by the Ardour tests: how a run that failed because Ardour lost its
# JACK connection shows, so that such a run, and only such a run, is
# started over on a fresh server.
#
# Ardour 7.3 on jack2 1.9.21 now and then loses its JACK connection while a
# session starts: its auto-connect thread sends a metadata request (a port's
# pretty name) on the client's request socket while its main thread is
# sending another, the two interleave, and jackd drops the client ("Unknown
# request" in jackd's output, "JACK HALTED" in Ardour's). That is the host's
# fault, seen in about one start in four. More rarely, jackd cannot connect
# back to the socket of the client Ardour opens to probe the server ("Cannot
# connect client socket"), and Ardour cannot start its engine.
readonly kAttempts=6
readonly kArdourJackBreakage='JACK HALTED|JackSocketClientChannel read fail|Could not read result|engine stopped: its JACK connection broke'
readonly kServerJackBreakage='Unknown request|CheckSize error|Cannot connect client socket'
