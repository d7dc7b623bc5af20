# The six scaled components of the three fundamental solutions (fs1.dat, fs2.dat,
# fs3.dat) against radius: one row of panels per solution, one column per component.
# The solutions differ in size by many orders of magnitude, so every panel has a scale
# of its own.
#
# Units: the files hold z_i = y_i / r^p with r in metres and p = K + o_i (K = N - 1 for
# solutions 1 and 2, N + 1 for solution 3; o = 0, -1, 0, -1, 1, 0), where y is in SI
# units: displacements in m, stresses in Pa, the potential in m^2/s^2 and the
# potential gradient in m/s^2. So every z_i of a solution is in its base unit (1, Pa,
# 1, Pa, s^-2, s^-2) times m^(1 - K). A component that changes by less than a
# hundredth of its size over the radius is drawn as its change from its value at the
# first radius; every title gives the values at the first radius and at the surface.
#
# Arguments after WORK and PLOTDIR: N, the degree of the run, which draw-all takes from
# fsolns.dat, and 1 when WORK holds the love.dat of lovenum's run (else 0).
png_name = 'fundamental.png'; png_w = 1900; png_h = 1100
work = ARG1
load ARG2.'/common.gp'
N = ARG3 + 0
name1 = "z1 radial displacement"
name2 = "z2 radial stress"
name3 = "z3 tangential displacement"
name4 = "z4 tangential stress"
name5 = "z5 potential"
name6 = "z6 potential gradient"
base1 = ""; base2 = "Pa"; base3 = ""; base4 = "Pa"; base5 = "s^{-2}"; base6 = "s^{-2}"
unit(i, j) = (e = 1 - (j == 3 ? N + 1 : N - 1), \
  b = value(sprintf("base%d", i)), \
  (b eq "" && e == 0) ? "1" : (e == 0 ? b : (b eq "" ? sprintf("m^{%d}", e) : sprintf("%s m^{%d}", b, e))))
colour1 = blue; colour2 = red; colour3 = green
# The Love numbers of the run (love.dat of lovenum), when there, under the title.
love = ""
if (ARG4 eq "1") {
  do for [c = 4:9] {
    stats data('love.dat') using c nooutput
    eval sprintf("love%d = STATS_max", c)
  }
  love = sprintf("\nLove numbers (lovenum, love.dat): tidal h = %.5g, k = %.5g, l = %.5g;", love4, love5, love6).\
         sprintf("  load h' = %.5g, k' = %.5g, l' = %.5g", love7, love8, love9)
}
set multiplot layout 3,6 title sprintf("Fundamental solutions of degree %d against radius (fs1.dat, fs2.dat, fs3.dat; scaled components z_i = y_i / r^p, SI units, r in m)", N).love font ",13"
unset key
set format y "%.6g"
# Three or four radius tics per panel: a step of 1, 2 or 5 times a power of ten.
stats data('fs1.dat') using 1 nooutput
surface = STATS_max
rough = STATS_max / 3.0
decade = 10.0 ** floor(log10(rough))
step = rough / decade < 2 ? decade : (rough / decade < 5 ? 2 * decade : 5 * decade)
set xtics step font ",8"
set xrange [0:surface]
set ytics font ",8"
set xlabel "radius (km)" font ",9" offset 0,0.5
set lmargin 10
do for [j = 1:3] {
  do for [i = 1:6] {
    f = data(sprintf('fs%d.dat', j))
    stats f using (column(i + 1)) every ::0::0 nooutput
    first = STATS_max
    stats f using (last = column(i + 1)) nooutput
    size = abs(STATS_max) > abs(STATS_min) ? abs(STATS_max) : abs(STATS_min)
    flat = size > 0 && (STATS_max - STATS_min) < 1e-2 * size
    u = unit(i, j)
    title = sprintf("solution %d: %s (%s)\n1.2 km: %.5g;  surface: %.5g\n%s", j, value(sprintf("name%d", i)), \
                    u, first, last, flat ? "drawn: the change from 1.2 km" : " ")
    set title title font ",9"
    plot f using 1:(flat ? column(i + 1) - first : column(i + 1)) with lines lw 1.5 \
         lc rgb value(sprintf("colour%d", j))
  }
}
unset multiplot
