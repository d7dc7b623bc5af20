// lovenum's command line (tool_line.hpp): with --degrees, the Love numbers of a model
// solved in memory; with --green or --chandler, the load Green's functions or the
// Chandler period of a model; with --convolve, the response at stations to a gridded load;
// otherwise the Love numbers of a brindor run from its files.
#include "convolve_cli.hpp"
#include "love_table.hpp"
#include "lovenum.hpp"
#include "tool_line.hpp"
#include "uses_cli.hpp"

int main(int argc, char** argv) {
  return rec::tool_main({lovenum_mode(), love::solver_mode(), love::green_mode(), love::chandler_mode(),
                         love::convolve_mode()}, argc, argv);
}
