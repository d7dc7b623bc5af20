# The six scaled components of the three fundamental solutions (fs1.dat, fs2.dat,
# fs3.dat) against radius: one row of panels per solution, one column per component.
# The solutions differ in size by many orders of magnitude, so every panel has a scale
# of its own.
load plotdir.'/common.gp'
eval png('fundamental.png', 1800, 1000)
name1 = "z1 radial displacement"
name2 = "z2 radial stress"
name3 = "z3 tangential displacement"
name4 = "z4 tangential stress"
name5 = "z5 potential"
name6 = "z6 potential gradient"
colour1 = blue; colour2 = red; colour3 = green
set multiplot layout 3,6 title "Fundamental solutions against radius (fs1.dat, fs2.dat, fs3.dat; scaled components)" font ",13"
unset key
set format y "%.6g"
# Three or four radius tics per panel: a step of 1, 2 or 5 times a power of ten.
stats data('fs1.dat') using 1 nooutput
rough = STATS_max / 3.0
decade = 10.0 ** floor(log10(rough))
step = rough / decade < 2 ? decade : (rough / decade < 5 ? 2 * decade : 5 * decade)
set xtics step font ",8"
set xrange [0:STATS_max]
set ytics font ",8"
set xlabel "radius (km)" font ",9" offset 0,0.5
set lmargin 9
do for [j = 1:3] {
  do for [i = 1:6] {
    set title sprintf("solution %d: %s", j, value(sprintf("name%d", i))) font ",9"
    plot data(sprintf('fs%d.dat', j)) using 1:(column(i + 1)) with lines lw 1.5 lc rgb value(sprintf("colour%d", j))
  }
}
unset multiplot
