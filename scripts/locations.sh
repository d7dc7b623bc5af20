# Where the parts of the suite are, for a script run from the checkout or from an
# install (sourced by the scripts a user runs; sets variables only):
#
#   SUITE_SCRIPTS    the folder of the scripts (this file's folder)
#   SUITE_CHECKOUT   the top of the checkout; empty when the scripts are installed
#   SUITE_BIN        the installed programs; empty in a checkout, where a script builds
#                    them into build/bin or takes the folder given with --bin-dir
#   SUITE_DATA       the bundled data
#
# An install puts installed-paths.sh beside this file, with the folders of the programs
# and of the data relative to the scripts' folder, so that an installed tree (a package
# unpacked anywhere, a DESTDIR stage) finds its own parts.
SUITE_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [ -f "$SUITE_SCRIPTS/installed-paths.sh" ]; then
  . "$SUITE_SCRIPTS/installed-paths.sh"
  SUITE_CHECKOUT=""
  SUITE_BIN=$(cd "$SUITE_SCRIPTS/$SUITE_BIN_FROM_SCRIPTS" && pwd)
  SUITE_DATA=$(cd "$SUITE_SCRIPTS/$SUITE_DATA_FROM_SCRIPTS" && pwd)
else
  SUITE_CHECKOUT=$(cd "$SUITE_SCRIPTS/.." && pwd)
  SUITE_BIN=""
  SUITE_DATA=$SUITE_CHECKOUT/data
fi
