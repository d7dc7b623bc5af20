# The Chandler period of the model, step by step (lovenum --chandler, chandler.dat),
# beside the period measured in the pole series with its interval.
#
# Run by draw-all as gnuplot -c chandler.gp WORK PLOTDIR MODEL STEPS MEASURED LOW HIGH FROM:
# the model's name, the six periods rigid, elastic, fluid core, anelastic mantle, real
# ocean on top of it and global ocean in one argument (days, blank-separated; "none" or
# "-" for a step that has none), and the measured period, its interval (days, empty for
# none) and where it comes from.
png_name = 'chandler.png'; png_w = 860; png_h = 480
work = ARG1
load ARG2.'/common.gp'
model = ARG3
days(s) = (s eq "" || s eq "none") ? NaN : s + 0.0
word_days(i) = (words(ARG4) < i || word(ARG4, i) eq "-") ? NaN : days(word(ARG4, i))
p1 = word_days(1); p2 = word_days(2); p3 = word_days(3); p4 = word_days(4); p5 = word_days(5); p6 = word_days(6)
measured = days(ARG5); measured_low = days(ARG6); measured_high = days(ARG7); measured_from = ARG8

set title "Chandler period: ".model." step by step, and the measured one" font ",12"
set ylabel "period (days)"
set xrange [0.5:6.5]
set yrange [280:480]
set xtics ("rigid\n(Euler)" 1, "elastic,\nall wobbling" 2, "elastic,\nfluid core" 3, "anelastic\nmantle" 4, \
           "+ real ocean\n(predicted)" 5, "elastic, global\nocean (bound)" 6)
set key top left
set bmargin 4
if (measured == measured) {
  set object 1 rect from graph 0, first measured_low to graph 1, first measured_high \
      fc rgb "#f5c6c0" fs solid 0.6 noborder behind
  set label 1 sprintf("measured: %.1f d [%.1f, %.1f] (%s)", measured, measured_low, measured_high, measured_from) \
      at graph 0.98, graph 0.06 right tc rgb red
}
step(i) = i == 1 ? p1 : i == 2 ? p2 : i == 3 ? p3 : i == 4 ? p4 : i == 5 ? p5 : p6
# The chain of the predicted steps (1 to 5) and the bound (6) apart.
chain(i) = i <= 5 ? step(i) : NaN
bound(i) = i == 6 ? step(i) : NaN
set samples 6
plot '+' using (int($0) + 1):(chain(int($0) + 1)) with linespoints pt 7 ps 1.5 lw 2 lc rgb blue title "predicted steps", \
     '+' using (int($0) + 1):(bound(int($0) + 1)) with points pt 6 ps 1.5 lw 2 lc rgb blue title "upper bound of the ocean", \
     '+' using (int($0) + 1):(step(int($0) + 1)):(sprintf("%.1f", step(int($0) + 1))) with labels offset 0, 1.2 notitle, \
     measured with lines lw 2 lc rgb red notitle
