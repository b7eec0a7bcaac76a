# The start of a headless compositor's session for the with-*.sh scripts (sourced, not run): the
# tools it needs, and a folder with a runtime folder and a home of its own. Compositors refuse root
# or should not have it: a run as root gets the ordinary user nobody in as_user. session_env is the
# environment of a desktop session, nothing of the caller's.
# Usage: name=NAME tools="TOOL..."; . compositor-session.sh   (a sourced file takes no arguments in sh)
for tool in $tools; do
    command -v "$tool" > /dev/null 2>&1 || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/vantrell-$name.XXXXXX") || exit 1
chmod 0755 "$dir"
mkdir -m 0700 "$dir/runtime" "$dir/home"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$dir/runtime" "$dir/home"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi

session_env() {
    echo "HOME=$dir/home PATH=/usr/local/bin:/usr/bin:/bin XDG_RUNTIME_DIR=$dir/runtime"
}
