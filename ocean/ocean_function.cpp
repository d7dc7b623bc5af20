// The ocean function from GMT's grdlandmask.
#include "ocean_function.hpp"

#include <cstdio>
#include <memory>
#include <mutex>

#include "failure.hpp"

#ifdef OCEAN_HAVE_GMT
#include <gmt/gmt.h>
#endif

// GMT's library keeps some strings of each session and module call to the end of the
// process (its own, not freed by GMT_Destroy_Session): LeakSanitizer is told to pass
// over what it allocated, so that a sanitizer build reports the suite's leaks alone.
#if defined(OCEAN_HAVE_GMT)
#if defined(__SANITIZE_ADDRESS__)
#define OCEAN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OCEAN_LEAK_CHECKED 1
#endif
#endif
#endif
#ifdef OCEAN_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libgmt.so\n"; }
// Without a word on standard error about it, which the tools keep for their reports.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace ocean {

bool ocean_function_available(std::string* why_not) {
#ifdef OCEAN_HAVE_GMT
  if (why_not) why_not->clear();
  return true;
#else
  if (why_not) *why_not = "built without GMT (libgmt-dev, with the coastlines of gmt-gshhg-low)";
  return false;
#endif
}

Grid ocean_function(double step_degrees) {
  if (!(step_degrees >= 0.05 && step_degrees <= 10.0))
    throw rec::Failure("the ocean function's step must lie from 0.05 to 10 degrees");
  Grid grid = regular_grid(step_degrees);
#ifndef OCEAN_HAVE_GMT
  std::string why;
  ocean_function_available(&why);
  throw rec::Failure("the ocean function: " + why);
#else
  // One GMT session at a time: its library keeps state of its own.
  static std::mutex one;
  std::lock_guard<std::mutex> lock(one);
  void* api = GMT_Create_Session("ocean_function", 0,
                                 GMT_SESSION_NOEXIT | GMT_SESSION_EXTERNAL | GMT_SESSION_NOHISTORY, nullptr);
  if (!api) throw rec::Failure("the ocean function: GMT could not start a session");
  std::unique_ptr<void, int (*)(void*)> session(api, GMT_Destroy_Session);
  char name[GMT_VF_LEN] = {0};
  if (GMT_Open_VirtualFile(api, GMT_IS_GRID, GMT_IS_SURFACE, static_cast<unsigned>(GMT_OUT) | static_cast<unsigned>(GMT_IS_REFERENCE), nullptr, name) != 0)
    throw rec::Failure("the ocean function: GMT could not open its grid in memory");
  // Pixel registration (-r): the cells of grid.hpp; wet cells 1, dry, lakes, islands in
  // them and ponds 0 (-N); every feature of the low resolution, Antarctica by its
  // grounding line (-A0+ag); only GMT's errors reported (-Ve).
  char args[256];
  std::snprintf(args, sizeof args, "-R-180/180/-90/90 -I%.17g -r -Dl -N1/0/0/0/0 -A0+ag -Ve -G%s", grid.step, name);
  if (GMT_Call_Module(api, "grdlandmask", GMT_MODULE_CMD, args) != 0) {
    GMT_Close_VirtualFile(api, name);
    throw rec::Failure("the ocean function: GMT's grdlandmask failed (is gmt-gshhg-low installed?)");
  }
  auto* g = static_cast<GMT_GRID*>(GMT_Read_VirtualFile(api, name));
  GMT_Close_VirtualFile(api, name);
  if (!g || g->header->n_rows != grid.nlat() || g->header->n_columns != grid.nlon() ||
      g->header->registration != GMT_GRID_PIXEL_REG) {
    if (g) GMT_Destroy_Data(api, &g);
    throw rec::Failure("the ocean function: GMT's grid is not the one asked for");
  }
  // GMT's rows run from north to south, as the grid's.
  const unsigned* pad = g->header->pad;
  for (std::size_t i = 0; i < grid.nlat(); ++i)
    for (std::size_t j = 0; j < grid.nlon(); ++j)
      grid.at(i, j) = static_cast<double>(g->data[(i + pad[3]) * g->header->mx + j + pad[0]]);
  GMT_Destroy_Data(api, &g);
  return grid;
#endif
}

}  // namespace ocean
