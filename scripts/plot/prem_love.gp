# The classic plot of PREM's Love numbers (lovenum --degrees 1-10000 on prem-noocean,
# prem_love.dat): the load numbers h'_n, n k'_n and n l'_n against degree on a
# logarithmic axis, with the limits of a point load on a half-space of the top layer
# (from the table's header) dashed and the published values of Gegout et al. (2010)
# as points; the tidal numbers h_n, k_n, l_n in a second panel, logarithmic both ways.
#
# Run by draw-all with WORK (the folder of prem_love.dat) and PLOTDIR.
png_name = 'prem_love.png'; png_w = 1500; png_h = 640
work = ARG1
load ARG2.'/common.gp'
f = work.'/prem_love.dat'
G = real(system(sprintf("awk '/^# G = / { print $4; exit }' '%s'", f)))
hinf = real(system(sprintf("awk '/^# half-space limits/ { print $12 + 0; exit }' '%s'", f)))
kinf = real(system(sprintf("awk '/^# half-space limits/ { print $16 + 0; exit }' '%s'", f)))
linf = real(system(sprintf("awk '/^# half-space limits/ { print $20 + 0; exit }' '%s'", f)))
stats f using 1 nooutput
nmax = STATS_max; nmin = STATS_min < 1 ? 1 : STATS_min

set multiplot layout 1,2 title sprintf("Love numbers of PREM without its ocean (static fluid core, CE frame, G = %.4g), degrees %d to %d, from lovenum", G, nmin, nmax) font ",12"
set logscale x
set xrange [0.8:nmax * 1.6]
set xlabel "degree n"
set offsets 0, 0, graph 0.05, graph 0.05
set format x "10^{%L}"

set title "Load Love numbers (unit point load, normalised by the mass of the Earth)"
set ylabel "h'_n,  n k'_n,  n l'_n"
$gegout << EOD
1 -0.28587776 0 0.10391821
2 -0.99158103 -0.30540202 0.023532940
10 -1.4232829 -0.069134015 0.028412175
1000 -5.8833217 -0.0028310105 0.0016731032
EOD
set key bottom left
plot f using 1:5 with lines lw 2 lc rgb blue title "h'_n", \
     f using 1:($1 * $6) with lines lw 2 lc rgb red title "n k'_n", \
     f using 1:($1 * $7) with lines lw 2 lc rgb green title "n l'_n", \
     hinf with lines dt 2 lc rgb blue title sprintf("half-space h'_∞ = %.3f", hinf), \
     kinf with lines dt 2 lc rgb red title sprintf("half-space (n k')_∞ = %.3f", kinf), \
     linf with lines dt 2 lc rgb green title sprintf("half-space (n l')_∞ = %.3f", linf), \
     $gegout using 1:2 with points pt 6 ps 1.6 lc rgb "black" title "Gegout et al. (2010)", \
     $gegout using 1:($1 * $3) with points pt 6 ps 1.6 lc rgb "black" notitle, \
     $gegout using 1:($1 * $4) with points pt 6 ps 1.6 lc rgb "black" notitle

set title "Tidal Love numbers"
set ylabel "h_n,  k_n,  l_n"
set logscale y
set format y "10^{%L}"
set xrange [1.6:nmax * 1.6]
set key top right
plot f using 1:($1 > 1 ? $2 : NaN) with lines lw 2 lc rgb blue title "h_n", \
     f using 1:($1 > 1 ? $3 : NaN) with lines lw 2 lc rgb red title "k_n", \
     f using 1:($1 > 1 && $4 > 0 ? $4 : NaN) with lines lw 2 lc rgb green title "l_n"
unset multiplot
