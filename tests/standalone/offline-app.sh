# Sourced by the stand-alone tests: runs the application so that nothing it does leaves the
# machine. The editor checks for updates as it opens; through curl's proxy variables that request
# goes to a loopback port where nothing answers.
#   start_offline_app HOME LOG APP   starts APP in the background with HOME as its home folder and
#                                    its output in LOG; its process ID is in $app_pid
start_offline_app() {
    local home="$1" log="$2" app="$3"
    local proxy="http://127.0.0.1:9"
    HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        https_proxy="$proxy" HTTPS_PROXY="$proxy" http_proxy="$proxy" HTTP_PROXY="$proxy" \
        all_proxy="$proxy" ALL_PROXY="$proxy" no_proxy="" NO_PROXY="" \
        "$app" >"$log" 2>&1 &
    app_pid=$!
}
