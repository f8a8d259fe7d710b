# Sourced first by every script run by hand: "-h" or "--help" prints the
# script's opening comment, which says what it does and what it takes, and
# ends it before anything is installed, built or checked.
case "${1-}" in
  -h | --help)
    sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
esac
# The python3 the checks run: Debian's, which scripts/setup.sh installs the
# modules for, else the first on PATH. A version manager's shim first on PATH
# starts a shell and the manager before the interpreter, some ten times the
# processor time of the interpreter itself, and the checks' own tests start
# the checks a hundred times.
MOVRA_PYTHON=${MOVRA_PYTHON:-$(command -v /usr/bin/python3 || command -v python3 || echo python3)}
export MOVRA_PYTHON
