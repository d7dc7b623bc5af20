# The load Green's functions of lovenum --green (green.dat): the radial and horizontal
# displacement and the change of gravity in the normalisation of the published tables
# (times 10^12 a theta, 10^18 a theta), and the tilt times 10^12 (a theta)^2, against
# the angular distance on a logarithmic axis, one panel each; the half-space limits near
# the load dashed, and Farrell's (1972) values for the Gutenberg-Bullen model at 1, 10
# and 90 degrees marked beside u.
#
# Run by draw-all as gnuplot -c green.gp WORK PLOTDIR MODEL A M_E HINF NLINF: the
# model's name, its radius (m) and mass (kg), h'_inf and (n l')_inf from the header of
# green.dat.
png_name = 'green.png'; png_w = 1400; png_h = 900
work = ARG1
load ARG2.'/common.gp'
f = data('green.dat')
model = ARG3
a = ARG4 + 0.0
me = ARG5 + 0.0
hinf = ARG6 + 0.0
nlinf = ARG7 + 0.0
deg = pi / 180.0
scale = 1e12 * a * a / me

set multiplot layout 2,2 title "Load Green's functions of ".model.", per unit point mass (CE frame)" font ",13"
set logscale x
set xrange [1e-4:180]
set format x "10^{%L}"
set xlabel "angular distance from the load (degrees)"
unset key

set title "radial displacement u (positive up)"
set ylabel "10^{12} a{/Symbol q} u"
$farrell << EOD
1 -13.01
10 -3.640
90 1.643
EOD
set key top left
plot f using 1:2 with lines lw 2 lc rgb blue title "this model", \
     scale * hinf with lines dt 2 lc rgb "#888888" title sprintf("half-space (Boussinesq): 10^{12} a^2 h'_∞/M_e = %.2f", scale * hinf), \
     $farrell using 1:2 with points pt 7 ps 1.4 lc rgb red title "Farrell (1972), Gutenberg-Bullen"

set title "horizontal displacement v (positive away from the load)"
set ylabel "10^{12} a{/Symbol q} v"
set key at graph 0.97, graph 0.3 right
plot f using 1:3 with lines lw 2 lc rgb blue notitle, \
     -scale * nlinf with lines dt 2 lc rgb "#888888" title sprintf("half-space limit %.2f", -scale * nlinf)
unset key

set title "gravity g: change of the outward radial component (negative: stronger)"
set ylabel "10^{18} a{/Symbol q} g"
plot f using 1:4 with lines lw 2 lc rgb blue notitle

set title "tilt of the ground against the level surface (positive rising away)"
set ylabel "10^{12} (a{/Symbol q})^2 tilt"
plot f using 1:(1e12 * (a * $1 * deg)**2 * $8) with lines lw 2 lc rgb blue notitle
unset multiplot
