#!/usr/bin/env bash
# From nothing: installs the packages, builds everything and starts the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
exec "$root/scripts/test.sh"
