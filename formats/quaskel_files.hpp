// The files that quaskel writes besides its typed-name DFT file; its input is a dated
// pole file (pole_series.hpp). The columns count the blank first column.
#pragma once

#include "field.hpp"
#include "record.hpp"

namespace quaskel {

inline constexpr const char* SV_FILE = "sv.dat";
inline constexpr const char* REC_FILE = "rec.dat";
inline constexpr const char* ERR_FILE = "err.dat";
// sv.dat: this header, then one singular value a record (2-24), largest first.
inline const rec::Format SV_HEADER("(1X,'Singular values are:')");
inline const rec::Format SV_RECORD("(1X,D23.15)");
inline constexpr formats::Field SV_FIELDS[] = {
    formats::real_field("value", "", "singular value of the normal matrix, largest first"),
};
// rec.dat, one record a point and pass: time (2-13), the windowed sample G (14-28 real,
// 29-43 imaginary) and the fitted series GP (44-58, 59-73).
inline const rec::Format REC_RECORD("(1X,F12.4,4D15.7)");
inline constexpr formats::Field REC_FIELDS[] = {
    formats::real_field("t", "yr", "time"),
    formats::real_field("g_re", "0.01 arcsec", "windowed sample, real part"),
    formats::real_field("g_im", "0.01 arcsec", "windowed sample, imaginary part"),
    formats::real_field("gp_re", "0.01 arcsec", "fitted series, real part"),
    formats::real_field("gp_im", "0.01 arcsec", "fitted series, imaginary part"),
};
// err.dat, and the console after each pass: NSVE (2-11), the relative misfit ERR
// (12-26) and the power fraction PFRAC (27-41).
inline const rec::Format ERR_RECORD("(1X,I10,2D15.8)");
inline constexpr formats::Field ERR_FIELDS[] = {
    formats::int_field("nsve", "", "singular values eliminated"),
    formats::real_field("err", "", "relative misfit"),
    formats::real_field("pfrac", "", "power fraction"),
};
// The DFT file (typed name), of the last pass: frequency (2-16), the transform (17-42
// real, 43-68 imaginary).
inline const rec::Format DFT_RECORD("(1X,D15.5,2D26.15)");
inline constexpr formats::Field DFT_FIELDS[] = {
    formats::real_field("frequency", "1/yr", "frequency in cycles per year"),
    formats::real_field("re", "", "transform, real part"),
    formats::real_field("im", "", "transform, imaginary part"),
};

}  // namespace quaskel
