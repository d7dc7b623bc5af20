// chain_spectrum: the spectrum of the polar motion chain (oskarn, marlune, veltrop,
// gannix) reproduced in memory, field for field.
#pragma once

#include <filesystem>
#include <string>

namespace polespec {

// chain_spectrum(eops_text, scratch): the records of gannix.dat, made from the text of
// an EOP series in the layout of 2009a.eops by oskarn's, marlune's and veltrop's run
// functions in the folder scratch (which the caller removes) and then polespec's
// spectrum_of with the chain's span, grid, mean removal and window: field for field,
// bit for bit what the chain writes.
std::string chain_spectrum(const std::string& eops_text, const std::filesystem::path& scratch);

}  // namespace polespec
