# The six scaled components of the three fundamental solutions (fs1.dat, fs2.dat,
# fs3.dat) against radius, one panel per component.
load plotdir.'/common.gp'
eval png('fundamental.png', 1400, 950)
name1 = "z1, radial displacement"
name2 = "z2, radial normal stress"
name3 = "z3, tangential displacement"
name4 = "z4, tangential shear stress"
name5 = "z5, potential perturbation"
name6 = "z6, potential gradient"
set multiplot layout 2,3 title "Fundamental solutions against radius (fs1.dat, fs2.dat, fs3.dat, scaled form)" font ",13"
set xlabel "radius (km)"
set format y "%.2g"
set key top left font ",9"
do for [i = 1:6] {
  set title value(sprintf("name%d", i))
  plot data('fs1.dat') using 1:(column(i + 1)) with lines lw 1.5 lc rgb blue title "solution 1", \
       data('fs2.dat') using 1:(column(i + 1)) with lines lw 1.5 lc rgb red title "solution 2", \
       data('fs3.dat') using 1:(column(i + 1)) with lines lw 1.5 lc rgb green title "solution 3"
}
unset multiplot
