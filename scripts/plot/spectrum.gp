# The power spectrum of gannix.dat on a log scale, the whole band and the band of the
# wobbles, with the largest peaks marked (their list is in the file named by peaks).
load plotdir.'/common.gp'
eval png('spectrum.png', 1200, 950)

set multiplot layout 2,1 title "Polar motion power spectrum of x + i y (gannix.dat)" font ",13"
set logscale y
set format y "10^{%L}"
set ylabel "power"
set xlabel "frequency (cycles per year of 365.25636 days; > 0 prograde, < 0 retrograde)"
set key top right
set xrange [-67:67]
plot data('gannix.dat') using 1:2 with lines lc rgb blue title "power", \
     peaks using 1:2 with points pt 7 ps 1.0 lc rgb red title "largest peaks"

# Room above the highest peak for the rotated labels.
stats data('gannix.dat') using (abs($1) <= 2.5 ? $2 : NaN) nooutput
set yrange [STATS_min / 3 : STATS_max * 300]
set xrange [-2.5:2.5]
set xtics 0.5
set mxtics 5
plot data('gannix.dat') using 1:2 with linespoints pt 7 ps 0.4 lc rgb blue title "power", \
     peaks using 1:2 with points pt 7 ps 1.3 lc rgb red notitle, \
     peaks using 1:2:5 with labels rotate by 90 left offset 0,0.9 font ",9" tc rgb red notitle
unset multiplot
