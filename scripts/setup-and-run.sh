#!/usr/bin/env bash
# From nothing: installs the packages, builds everything and starts Ferrolux against the local
# stand-ins (scripts/run-ferrolux.sh; its options pass through, e.g. --for 8).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/scripts/run-ferrolux.sh" "$@"
