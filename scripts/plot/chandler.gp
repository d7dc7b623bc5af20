# The Chandler period of the model, step by step (lovenum --chandler, chandler.dat),
# beside the period measured in the pole series with its uncertainty.
#
# Run by draw-all with work, out, plotdir and measured, measured_err (days; NaN when
# there is no measurement) and measured_from (where the measurement comes from).
load plotdir.'/common.gp'
eval png('chandler.png', 760, 460)
f = work.'/chandler.dat'
val(key) = real(system(sprintf("awk '$1 == \"%s\" { print ($2 == \"none\" ? \"NaN\" : $2); found = 1 } END { if (!found) print \"NaN\" }' '%s'", key, f)))
model = system(sprintf("awk 'NR == 1 { sub(/.*of the model /, \"\"); sub(/ \\(.*/, \"\"); print; exit }' '%s'", f))
p1 = val("period_rigid"); p2 = val("period_elastic"); p3 = val("period_fluid_core"); p4 = val("period_global_ocean")

set title "Chandler period: ".model." step by step, and the measured one" font ",12"
set ylabel "period (days)"
set xrange [0.5:4.5]
set yrange [280:480]
set xtics ("rigid\n(Euler)" 1, "elastic,\nall wobbling" 2, "elastic,\nfluid core" 3, "global ocean\n(upper bound)" 4)
set key top left
set bmargin 4
set object 1 rect from graph 0, first (measured - measured_err) to graph 1, first (measured + measured_err) \
    fc rgb "#f5c6c0" fs solid 0.6 noborder behind
set label 1 sprintf("measured: %.1f ± %.1f d (%s)", measured, measured_err, measured_from) \
    at graph 0.98, first measured - measured_err - 9 right tc rgb red
step(i) = i == 1 ? p1 : i == 2 ? p2 : i == 3 ? p3 : p4
set samples 4
plot '+' using (int($0) + 1):(step(int($0) + 1)) with linespoints pt 7 ps 1.5 lw 2 lc rgb blue title "predicted", \
     '+' using (int($0) + 1):(step(int($0) + 1)):(sprintf("%.1f", step(int($0) + 1))) with labels offset 0, 1.2 notitle, \
     measured with lines lw 2 lc rgb red notitle
