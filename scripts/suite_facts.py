"""Facts about the suite's files that its Python scripts and checks share: the year
length of the time scales, the record counts and the grid span of the pole series
chain and the nutation series. They are those of common/constants.hpp and of the
layouts in formats/ (e2e/check_summary.py holds them to those headers)."""

# Days in the year of the chain's times and frequencies (suite::YEAR_LENGTH).
YEAR_DAYS = 365.25636

# The gravitational constant, SI (suite::GCONST), for the closed forms of the plots.
GCONST = 6.67428e-11

# The records of each output of the chain (pole::EOP_RECORDS, pole::DATED_RECORDS,
# pole::NGRID, nutation::SERIES_RECORDS).
EOP_RECORDS = 4443
DATED_RECORDS = 3560
NGRID = 3513
SERIES_RECORDS = 3343

# The span of veltrop's grid, in years from the origin epoch (pole::GRID_FIRST_YEAR,
# pole::GRID_LAST_YEAR).
GRID_FIRST_YEAR = 4.0
GRID_LAST_YEAR = 30.25

# Records per output file of the main job.
RECORD_COUNTS = {
    "oskarn.dat": EOP_RECORDS,
    "ppy2009a.dat": DATED_RECORDS,
    "veltrop.dat": NGRID,
    "gannix.dat": NGRID,
    "zumfel.dat": SERIES_RECORDS,
}
