# The nutation series of nut.dat (the celestial pole offsets dX and dY of the bundled
# series, in mas) and the residuals of zumfel.dat after the built-in model, against
# time. Both time columns count days from the origin epoch 44089.99375 (Julian date -
# 2400000), which is Unix time 302615460 s; zumfel.dat's is shifted by 0.8618055 days.
png_name = 'nutation.png'; png_w = 1200; png_h = 900
work = ARG1
load ARG2.'/common.gp'
origin = 302615460.0
set xdata time
set timefmt "%s"
set format x "%Y"
set autoscale xfix
set key top left opaque
set multiplot layout 2,1 title "Nutation series (nut.dat) and its residuals after the built-in model of zumfel (zumfel.dat)\n{/*0.8 The model is fixed in the program and was not fitted to this series: the residuals keep its trends and constants}" font ",13"
unset xlabel
set ylabel "u: dX (mas)"
plot data('nut.dat') using (origin + $2 * 86400):3 with points pt 7 ps 0.2 lc rgb "#999999" title "input offset u (nut.dat)", \
     data('zumfel.dat') using (origin + $2 * 86400):3 with points pt 7 ps 0.25 lc rgb blue title "residual u − U(t) (zumfel.dat)"
set ylabel "v: dY (mas)"
set xlabel "year"
plot data('nut.dat') using (origin + $2 * 86400):5 with points pt 7 ps 0.2 lc rgb "#999999" title "input offset v (nut.dat)", \
     data('zumfel.dat') using (origin + $2 * 86400):5 with points pt 7 ps 0.25 lc rgb red title "residual v − V(t) (zumfel.dat)"
unset multiplot
