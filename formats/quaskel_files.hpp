// The files that quaskel writes besides its typed-name DFT file; its input is a dated
// pole file (pole_series.hpp). The columns count the blank first column.
#pragma once

#include "record.hpp"

namespace quaskel {

inline constexpr const char* SV_FILE = "sv.dat";
inline constexpr const char* REC_FILE = "rec.dat";
inline constexpr const char* ERR_FILE = "err.dat";
// sv.dat: this header, then one singular value a record (2-24), largest first.
inline const rec::Format SV_HEADER("(1X,'Singular values are:')");
inline const rec::Format SV_RECORD("(1X,D23.15)");
// rec.dat, one record a point and pass: time (2-13), the windowed sample G (14-28 real,
// 29-43 imaginary) and the fitted series GP (44-58, 59-73).
inline const rec::Format REC_RECORD("(1X,F12.4,4D15.7)");
// err.dat, and the console after each pass: NSVE (2-11), the relative misfit ERR
// (12-26) and the power fraction PFRAC (27-41).
inline const rec::Format ERR_RECORD("(1X,I10,2D15.8)");
// The DFT file (typed name), of the last pass: frequency (2-16), the transform (17-42
// real, 43-68 imaginary).
inline const rec::Format DFT_RECORD("(1X,D15.5,2D26.15)");

}  // namespace quaskel
