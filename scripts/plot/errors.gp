# ERR and PFRAC of every pass of the segment DFT (err.dat) against the number NSVE of
# singular values eliminated: ERR on a log scale, since the full least-squares fit
# leaves a residual at the level of rounding.
load plotdir.'/common.gp'
eval png('errors.png', 1200, 550)
set multiplot layout 1,2 title "Segment DFT: error measures of the passes against NSVE (err.dat)" font ",13"
set xlabel "NSVE, singular values eliminated"
set offsets graph 0.05, graph 0.05, graph 0.1, graph 0.1
unset key
set title "ERR, rms residual relative to the rms of the segment"
set logscale y
set format y "10^{%L}"
plot data('err.dat') using 1:2 smooth unique with linespoints pt 7 ps 1.2 lc rgb red
set title "PFRAC, share of the segment's power that the DFT keeps"
unset logscale y
set format y "%.4g"
plot data('err.dat') using 1:3 smooth unique with linespoints pt 5 ps 1.2 lc rgb blue
unset multiplot
