// The files of brindor: the Earth model file that it reads (typed name) and the
// solution files that it writes. The columns count from 1.
#pragma once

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

// fs1.dat, fs2.dat, fs3.dat, one record per radius reached: radius in km (1-7) and the
// six scaled components of that solution (8-21, ..., 78-91).
inline constexpr const char* SOLUTION_FILES[3] = {"fs1.dat", "fs2.dat", "fs3.dat"};
inline const rec::Format SOLUTION_RECORD("(F7.2,6D14.6)");

}  // namespace earth
