# The nutation residuals of zumfel.dat (columns 21-30 and 41-50) against time. The
# time column counts days from the origin epoch 44089.99375 (Julian date - 2400000),
# which is Unix time 302615460 s.
load plotdir.'/common.gp'
eval png('nutation.png', 1200, 850)
origin = 302615460.0
set xdata time
set timefmt "%s"
set format x "%Y"
set autoscale xfix
unset key
set multiplot layout 2,1 title "Nutation residuals after the built-in model (zumfel.dat)" font ",13"
set ylabel "u - U(t), columns 21-30 (mas for the bundled data)"
unset xlabel
plot sprintf('%s/zumfel.dat', work) using (origin + $2 * 86400):3 with points pt 7 ps 0.25 lc rgb blue notitle
set ylabel "v - V(t), columns 41-50 (mas for the bundled data)"
set xlabel "time"
plot sprintf('%s/zumfel.dat', work) using (origin + $2 * 86400):5 with points pt 7 ps 0.25 lc rgb red notitle
unset multiplot
