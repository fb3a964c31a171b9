#!/usr/bin/env bash
# Brings translations/*.ts up to date with the texts marked in src/ (Qt's
# lupdate, Debian's qttools5-dev-tools). Without line numbers, so that texts
# moved by others' changes leave the files alone.
#   tools/update-translations.sh [lang...]   (default: every .ts there is)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate-qt5 || command -v /usr/lib/qt5/bin/lupdate || command -v lupdate)
files=()
if [ $# -gt 0 ]; then
    for lang in "$@"; do files+=("translations/tarvelle-monitor_$lang.ts"); done
else
    files=(translations/tarvelle-monitor_*.ts)
fi
"$lupdate" -silent -no-obsolete -locations none src -ts "${files[@]}"
