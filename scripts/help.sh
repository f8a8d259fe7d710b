# Sourced first by every script run by hand: "-h" or "--help" prints the
# script's opening comment, which says what it does and what it takes, and
# ends it before anything is installed, built or checked.
case "${1-}" in
  -h | --help)
    sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
esac
