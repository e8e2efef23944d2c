#!/usr/bin/env bash
# Installs, from Debian's archive, the packages that are missing for the build and the tests
# (or, with --demo, for the demo), and the further packages named as arguments:
#
#   bash scripts/instalar_paquetes.sh [--demo] [PACKAGE...]
#
# The build: the compiler, CMake, Qt 6, GoogleTest (configuring the project needs it), the
# Firebird client's headers, its tools (isql-fb) and its embedded engine, which the build's
# empty databases and the demo use. The tests also need the server package, for its binary
# /usr/sbin/firebird: scripts/servidor_pruebas.sh starts it as a process of the tests' own.
# The demo runs on the embedded engine and gets no server package.
#
# No service is started or enabled. Debian's server package starts its service when it is
# configured and enables it at boot: while packages are installed, /usr/sbin/policy-rc.d
# refuses every start (the machine's own policy, if any, is put back afterwards), and when
# the server package is newly installed here, its service is disabled again. The package
# then sets its SYSDBA password without the service. A server package that is already
# installed is not touched, nor is its service.
set -euo pipefail

paquetes=(cmake g++ make qt6-base-dev libgtest-dev
          firebird-dev firebird3.0-utils firebird3.0-server-core)
if [ "${1:-}" = --demo ]; then
    shift
else
    # dpkg-dev and file: the package's test builds the Debian package (dpkg-shlibdeps).
    paquetes+=(firebird3.0-server dpkg-dev file)
fi
paquetes+=("$@")

faltan=()
for p in "${paquetes[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done
[ ${#faltan[@]} -gt 0 ] || exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${faltan[*]}. Run this script as root (or with sudo)." >&2
    exit 1
fi

# A server package removed but not purged left its service's settings: those stay as they are.
servidor_antes=$(dpkg-query -W -f='${db:Status-Status}' firebird3.0-server 2>/dev/null || true)

politica=/usr/sbin/policy-rc.d
respaldo=$(mktemp -d)
habia=0
if [ -e "$politica" ] || [ -L "$politica" ]; then
    cp -a "$politica" "$respaldo/"
    habia=1
fi
devolver() {
    rm -f "$politica"
    if [ "$habia" = 1 ]; then cp -a "$respaldo/policy-rc.d" "$politica"; fi
    rm -rf "$respaldo"
}
trap devolver EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
rm -f "$politica"
printf '#!/bin/sh\n# scripts/instalar_paquetes.sh, while it installs: no service starts.\nexit 101\n' \
    >"$politica"
chmod 755 "$politica"

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${faltan[@]}"

for p in "${faltan[@]}"; do
    if [ "$p" = firebird3.0-server ] && [ "$servidor_antes" != config-files ]; then
        # What the package's configuration enabled, for System V init and for systemd alike.
        update-rc.d firebird3.0 disable >/dev/null 2>&1 || true
        deb-systemd-helper disable firebird3.0.service >/dev/null 2>&1 || true
    fi
done
