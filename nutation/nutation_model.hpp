// The fixed nutation model that zumfel removes: cosine and sine terms at two periods
// and at their halves, a trend and a constant, for each of the two corrected columns.
#pragma once

namespace nutation {

// The two periods of the model, in days.
inline constexpr double P1 = 6798.58;
inline constexpr double P2 = 365.25971;

// The shift added to the time column of the residual file, in days.
inline constexpr double TSHIFT = 0.8618055;

// The number of terms of each model function.
inline constexpr int NTERM = 10;

// One row of the model: the coefficient of one term in U (the first corrected column)
// and in V (the second).
struct Term {
  double U;
  double V;
};

// The twenty coefficients, in the order in which the terms are subtracted:
// cos(w1 t), sin(w1 t), cos(2w1 t), sin(2w1 t), cos(w2 t), sin(w2 t), cos(2w2 t),
// sin(2w2 t), t (per day), 1. In the unit of the data columns.
inline constexpr Term COEF[NTERM] = {
    {2.4496, 1.9026},           // cos(w1 t)
    {1.9307, -2.3741},          // sin(w1 t)
    {-0.37214, -0.18244},       // cos(2 w1 t)
    {-0.24779, 0.1371},         // sin(2 w1 t)
    {-1.0785, 1.6863},          // cos(w2 t)
    {1.7798, 1.2533},           // sin(w2 t)
    {0.82405, -0.17113},        // cos(2 w2 t)
    {0.19983, 0.71118},         // sin(2 w2 t)
    {-0.00324337, -0.000665044},  // t
    {150.02, 29.144},           // 1
};

// The four angular frequencies of the model, per day.
struct Frequencies {
  double W1;   // 2 pi / P1
  double W12;  // W1 + W1
  double W2;   // 2 pi / P2
  double W22;  // W2 + W2
};

// frequencies: given nothing, returns the angular frequencies with 2 pi formed as
// suite::PI_SHORT + suite::PI_SHORT, each pair's double formed as a sum (not as 4 pi / P). Computed once per run.
Frequencies frequencies();

// Which of the two model functions a correction removes.
enum class Column { U, V };

// correct: given a data value x, the model time t (days from the zero of the day
// scale), the frequencies and the column, returns x with the ten terms of that column's
// model subtracted one after the other in the order of COEF. Each trigonometric
// argument is the product of the frequency and t.
//
// Watch for: the order of the subtractions is part of the result in the last bits;
// the trend coefficient multiplies t itself, not tau.
double correct(double x, double t, const Frequencies& w, Column column);

}  // namespace nutation
