# ERR and PFRAC of every pass of the segment DFT (err.dat) against the number NSVE of
# singular values eliminated: ERR on a log scale, since the full least-squares fit
# leaves a residual at the level of rounding. The NSVE axis spans the values of the
# passes, with a margin of a twentieth of their range.
png_name = 'errors.png'; png_w = 1200; png_h = 560
work = ARG1
load ARG2.'/common.gp'
stats data('err.dat') using 1 nooutput
span = STATS_max > STATS_min ? STATS_max - STATS_min : 1.0
set xrange [STATS_min - span / 20 : STATS_max + span / 20]
set multiplot layout 1,2 title "Segment DFT: error measures of the passes against NSVE (err.dat)" font ",13"
set xlabel "NSVE, singular values eliminated"
set offsets 0, 0, graph 0.1, graph 0.1
unset key
set title "ERR: rms of the residual (windowed segment minus its reconstruction)\nover the rms of the de-meaned, unwindowed segment"
set logscale y
set format y "10^{%L}"
plot data('err.dat') using 1:2 smooth unique with linespoints pt 7 ps 1.2 lc rgb red
set title "PFRAC = Σ|c(k)|^2 / (SL E0): the power of the transform as a Parseval share\nof the power of the de-meaned, unwindowed segment (the window keeps it below 1)"
unset logscale y
set format y "%.4g"
plot data('err.dat') using 1:3 smooth unique with linespoints pt 5 ps 1.2 lc rgb blue
unset multiplot
