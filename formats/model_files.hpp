// The files of brindor: the Earth model file that it reads (typed name) and the
// solution files that it writes. The columns count from 1.
#pragma once

#include "field.hpp"
#include "record.hpp"

namespace earth {

// The Earth model file: record 1 a title of ten 7-character fields (1-70); record 2
// one integer that is not used (1-10); record 3 the number of model rows (1-10) and
// seven integers that are not used (11-80); then one record per model row: radius in
// km (2-11), density in g/cm^3 (12-21), lambda (22-31) and mu (32-41) in kbar, gravity
// in cm/s^2 (42-51). The title is echoed under MODEL_TITLE_OUT to fsolns.dat and the
// console, the rows under MODEL_ROW to the console.
inline const rec::Format MODEL_TITLE("(10A7)");
inline const rec::Format MODEL_TITLE_OUT("(5X,10A7)");
inline const rec::Format MODEL_RECORD2("(I10)");
inline const rec::Format MODEL_RECORD3("(8I10)");
inline const rec::Format MODEL_ROW("(1X,F10.1,F10.2,F10.1,F10.1,F10.1)");
inline constexpr formats::Field MODEL_ROW_FIELDS[] = {
    formats::real_field("radius", "km", "radius"),
    formats::real_field("rho", "g/cm^3", "density"),
    formats::real_field("lambda", "kbar", "Lame lambda"),
    formats::real_field("mu", "kbar", "shear modulus"),
    formats::real_field("g", "cm/s^2", "gravity"),
};
inline constexpr int MODEL_FIRST_ROW_RECORD = 4;

// fsolns.dat: the title (MODEL_TITLE_OUT), the header of the run, then one block per
// solution: its number, the headings and a record of the three series terms for each
// of the six components.
inline constexpr const char* SOLUTIONS_FILE = "fsolns.dat";
inline const rec::Format SOLUTIONS_DEGREE("(/,5X,'Degree of computed fundamental solutions =',I3)");
inline const rec::Format SOLUTIONS_PERIOD(
    "(/,5X,'Period (sec.) of computed fundamental solutions',1X,'=',F9.1)");
inline const rec::Format SOLUTIONS_AZIMUTH(
    "(/,5X,'Azimuthal number of computed fundamental solutions',1X,'=',I3)");
inline const rec::Format SOLUTIONS_NUMBER("(/,5X,'Fundamental solution number ',I3)");
inline const rec::Format SOLUTIONS_HEADINGS("(/,6X,'first term',10X,'second term',9X,'third term')");
inline const rec::Format SOLUTIONS_TERMS("(5X,D15.8,5X,D15.8,5X,D15.8)");
inline constexpr formats::Field SOLUTIONS_TERMS_FIELDS[] = {
    formats::int_field("solution", "", "fundamental solution 1, 2 or 3"),
    formats::int_field("component", "", "component 1 to 6"),
    formats::real_field("first", "SI", "first series term"),
    formats::real_field("second", "SI", "second series term"),
    formats::real_field("third", "SI", "third series term"),
};

// fs1.dat, fs2.dat, fs3.dat, one record per radius reached: radius in km (1-7) and the
// six scaled components of that solution (8-21, ..., 78-91).
inline constexpr const char* SOLUTION_FILES[3] = {"fs1.dat", "fs2.dat", "fs3.dat"};
inline const rec::Format SOLUTION_RECORD("(F7.2,6D14.6)");
inline constexpr formats::Field SOLUTION_FIELDS[] = {
    formats::real_field("radius", "km", "radius reached"),
    formats::real_field("z1", "SI (scaled)", "scaled component 1"),
    formats::real_field("z2", "SI (scaled)", "scaled component 2"),
    formats::real_field("z3", "SI (scaled)", "scaled component 3"),
    formats::real_field("z4", "SI (scaled)", "scaled component 4"),
    formats::real_field("z5", "SI (scaled)", "scaled component 5"),
    formats::real_field("z6", "SI (scaled)", "scaled component 6"),
};

}  // namespace earth
