# A degree table of lovenum (scripts/love-table): the load Love numbers h'_n, n k'_n
# and n l'_n against degree on a logarithmic axis, with the limits of a point load on
# an elastic half-space of the model's surface material, and the tidal numbers h_n,
# k_n, l_n in a second panel (logarithmic both ways).
#
# Run by scripts/love-table with, after WORK (the folder of plot.dat: the love.dat
# records of the table, each followed by the degree and the six rounding bounds of
# lovenum) and PLOTDIR: the model's title, the text of the run's settings, and the
# numbers a, rho, lam, mu, g and G in one argument, apart by blanks: the surface radius
# (m), density (kg/m^3), lambda and mu (Pa) and gravity (m/s^2) of the model's surface
# row, and the gravitational constant.
#
# A number that the six digits of the fs files leave open by more than a tenth is
# drawn as a hollow point.
png_name = 'love.png'; png_w = 1500; png_h = 640
work = ARG1
load ARG2.'/common.gp'
model = ARG3; settings = ARG4
a = word(ARG5, 1) + 0; rho = word(ARG5, 2) + 0; lam = word(ARG5, 3) + 0
mu = word(ARG5, 4) + 0; g = word(ARG5, 5) + 0; G = word(ARG5, 6) + 0
f = work.'/plot.dat'
nu = lam / (2.0 * (lam + mu))
hinf = -(1.0 - nu) * g**2 / (2.0 * pi * G * mu)
linf = (1.0 - 2.0 * nu) * g**2 / (4.0 * pi * G * mu)
kinf = -rho * g * a / (2.0 * mu)
stats f using 1 nooutput
nmax = STATS_max
good(v, r) = abs(r) <= 0.1 * abs(v) ? v : NaN
open(v, r) = abs(r) > 0.1 * abs(v) ? v : NaN

set multiplot layout 1,2 title "Love numbers of ".model." (".settings.") from brindor and lovenum\n".\
  "hollow points: left open by more than 10 % by the six digits of the fs files" font ",12" noenhanced
set logscale x
set xrange [1.6:nmax * 1.6]
set xlabel "degree n"
set offsets 0, 0, graph 0.05, graph 0.05

set title "Load Love numbers (unit point load, normalised by the mass of the Earth)"
set ylabel "h'_n,  n k'_n,  n l'_n"
# Between n l'_n near zero and h'_n near its limit the right side of the panel is free.
set key at graph 0.97, graph 0.8 right top
plot f using 1:7 with lines lc rgb blue notitle, \
     '' using 1:(good($7, $14)) with points pt 7 lc rgb blue title "h'_n", \
     '' using 1:(open($7, $14)) with points pt 6 lc rgb blue notitle, \
     hinf with lines dt 2 lc rgb blue title sprintf("half-space h'_∞ = %.4f", hinf), \
     f using 1:($1 * $8) with lines lc rgb red notitle, \
     '' using 1:(good($1 * $8, $1 * $15)) with points pt 7 lc rgb red title "n k'_n", \
     '' using 1:(open($1 * $8, $1 * $15)) with points pt 6 lc rgb red notitle, \
     kinf with lines dt 2 lc rgb red title sprintf("half-space n k'_∞ = %.4f", kinf), \
     f using 1:($1 * $9) with lines lc rgb green notitle, \
     '' using 1:(good($1 * $9, $1 * $16)) with points pt 7 lc rgb green title "n l'_n", \
     '' using 1:(open($1 * $9, $1 * $16)) with points pt 6 lc rgb green notitle, \
     linf with lines dt 2 lc rgb green title sprintf("half-space n l'_∞ = %.4f", linf)

set title "Tidal Love numbers (unit external potential)"
set ylabel "h_n,  k_n,  l_n"
set logscale y
set format y "10^{%L}"
set offsets 0, 0, 0, 0
set key default
set key inside bottom left reverse Left opaque box lc rgb "#bbbbbb"
# Zero or negative values have no place on the logarithmic axis and are left out.
pos(v) = v > 0 ? v : NaN
plot f using 1:(pos(good($4, $11))) with linespoints pt 7 lc rgb blue title "h_n", \
     '' using 1:(pos(open($4, $11))) with points pt 6 lc rgb blue notitle, \
     '' using 1:(pos(good($5, $12))) with linespoints pt 7 lc rgb red title "k_n", \
     '' using 1:(pos(open($5, $12))) with points pt 6 lc rgb red notitle, \
     '' using 1:(pos(good($6, $13))) with linespoints pt 7 lc rgb green title "l_n", \
     '' using 1:(pos(open($6, $13))) with points pt 6 lc rgb green notitle
unset multiplot
