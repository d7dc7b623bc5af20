# The Chandler period of the model, step by step (lovenum --chandler, chandler.dat),
# beside the period measured in the pole series with its uncertainty.
#
# Run by draw-all as gnuplot -c chandler.gp WORK PLOTDIR MODEL STEPS MEASURED HALF FROM:
# the model's name, the four periods rigid, elastic, fluid core and global ocean in one
# argument (days, blank-separated; "none" or "-" for a step that has none), and the
# measured period, its half width (days, empty for none) and where it comes from.
png_name = 'chandler.png'; png_w = 760; png_h = 460
work = ARG1
load ARG2.'/common.gp'
model = ARG3
days(s) = (s eq "" || s eq "none") ? NaN : s + 0.0
word_days(i) = (words(ARG4) < i || word(ARG4, i) eq "-") ? NaN : days(word(ARG4, i))
p1 = word_days(1); p2 = word_days(2); p3 = word_days(3); p4 = word_days(4)
measured = days(ARG5); measured_err = days(ARG6); measured_from = ARG7

set title "Chandler period: ".model." step by step, and the measured one" font ",12"
set ylabel "period (days)"
set xrange [0.5:4.5]
set yrange [280:480]
set xtics ("rigid\n(Euler)" 1, "elastic,\nall wobbling" 2, "elastic,\nfluid core" 3, "global ocean\n(upper bound)" 4)
set key top left
set bmargin 4
if (measured == measured) {
  set object 1 rect from graph 0, first (measured - measured_err) to graph 1, first (measured + measured_err) \
      fc rgb "#f5c6c0" fs solid 0.6 noborder behind
  set label 1 sprintf("measured: %.1f ± %.1f d (%s)", measured, measured_err, measured_from) \
      at graph 0.98, graph 0.93 right tc rgb red
}
step(i) = i == 1 ? p1 : i == 2 ? p2 : i == 3 ? p3 : p4
set samples 4
plot '+' using (int($0) + 1):(step(int($0) + 1)) with linespoints pt 7 ps 1.5 lw 2 lc rgb blue title "predicted", \
     '+' using (int($0) + 1):(step(int($0) + 1)):(sprintf("%.1f", step(int($0) + 1))) with labels offset 0, 1.2 notitle, \
     measured with lines lw 2 lc rgb red notitle
