# Shared by the shell tests (sourced).

# Prints the failure and the logs named in $fail_logs (files $work/NAME.log that are not
# empty, their last 60 lines), then ends the test.
fail() {
    echo "FAIL: $*"
    local log
    for log in ${fail_logs:-}; do
        [ -s "$work/$log.log" ] && { echo "--- $log.log"; tail -n 60 "$work/$log.log"; }
    done
    exit 1
}

# Polls `$@` every 0.1 s until it succeeds, for at most $1 seconds.
wait_for() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
