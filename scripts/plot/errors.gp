# ERR and PFRAC of every pass of the segment DFT (err.dat) against the number NSVE of
# singular values eliminated.
load plotdir.'/common.gp'
eval png('errors.png', 1000, 650)
set title "Segment DFT: error measures against NSVE (err.dat)" font ",13"
set xlabel "NSVE, singular values eliminated"
set ylabel "ERR and PFRAC"
set key top left
set offsets graph 0.03, graph 0.03, graph 0.05, graph 0.05
plot data('err.dat') using 1:2 smooth unique with linespoints pt 7 ps 1.2 lc rgb red title "ERR, relative rms residual", \
     data('err.dat') using 1:3 smooth unique with linespoints pt 5 ps 1.2 lc rgb blue title "PFRAC, power fraction kept"
