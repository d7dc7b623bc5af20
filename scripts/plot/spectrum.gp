# The power spectrum of gannix.dat on a log scale: the whole band, and the band of the
# wobbles with the largest peaks marked by their rank (the numbers of the summary) and
# listed, and the retrograde annual wobble marked R. The list of peaks is the file
# peaks.txt of WORK (written by scripts/summary --peaks), and its text, one peak a
# line, the argument after WORK and PLOTDIR. The series is 100 x - 100 i y:
# x - i y in the IERS convention (y positive towards 90 degrees West), whose positive
# frequencies are prograde motion.
png_name = 'spectrum.png'; png_w = 1200; png_h = 1000
work = ARG1
load ARG2.'/common.gp'
peaks = data('peaks.txt')

set multiplot layout 2,1 title "Polar motion power spectrum of x − i y (IERS x, y; y positive towards 90° W) (gannix.dat)\n{/*0.8 periods are those of the frequency bins, good to half a step of 1/26.25 cycles per year}" font ",13"
set logscale y
set format y "10^{%L}"
set ylabel "power ((10 mas)^2 per cycle/year)"
set xlabel "frequency (cycles per year of 365.25636 days; > 0 prograde, counter-clockwise; < 0 retrograde)"
set key top right
set title "whole band"
set xrange [-67:67]
plot data('gannix.dat') using 1:2 with lines lc rgb blue title "power", \
     peaks using 1:2 with points pt 7 ps 1.0 lc rgb red title "largest peaks"

# The wobbles: room above the highest peak for the marks, and the list of the peaks.
zoom = 2.5
stats data('gannix.dat') using (abs($1) <= zoom ? $2 : NaN) nooutput
set yrange [STATS_min / 3 : STATS_max * 30]
set xrange [-zoom:zoom]
set xtics 0.5
set mxtics 5
set title sprintf("%.1f to %.1f cycles per year", -zoom, zoom)
set label 1 ARG3 noenhanced at graph 0.02, graph 0.95 left front font ",10" tc rgb red
set key top right
plot data('gannix.dat') using 1:2 with linespoints pt 7 ps 0.4 lc rgb blue title "power", \
     peaks using 1:2 with points pt 7 ps 1.3 lc rgb red notitle, \
     peaks using 1:2:4 with labels offset 0,1.1 font ",10" tc rgb red notitle
unset multiplot
