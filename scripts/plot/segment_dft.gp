# The results of the segment DFT of quaskel: the amplitude |c(k)|/SL of every
# frequency of the DFT file (the last pass), and the windowed segment of rec.dat with
# its reconstruction from that pass (the last NPTS records of rec.dat). Arguments after
# WORK and PLOTDIR: skip (the records of rec.dat before the last pass), nsve (the NSVE
# of the last pass), and, when the answers of the run are known, the name of the DFT
# file (its copy in WORK is dft.dat) and the segment length SL typed, in the unit of
# the file's times. Without them the amplitude panel is left out.
png_name = 'segment_dft.png'; png_w = 1200; png_h = 1150
work = ARG1
load ARG2.'/common.gp'
skip = ARG3 + 0
nsve = ARG4 + 0
dft = ""
if (ARGC >= 6) { dft = ARG5; sl = ARG6 + 0 }
with_dft = dft ne ""
if (!with_dft) { set multiplot layout 2,1 title sprintf("Segment DFT by least squares (quaskel): the last pass, NSVE = %d", nsve) font ",13" }
if (with_dft) { set multiplot layout 3,1 title sprintf("Segment DFT by least squares (quaskel): the last pass, NSVE = %d", nsve) font ",13" }

if (with_dft) {
  set title sprintf("amplitude |c(k)|/SL of the DFT file %s (SL = %g years; the frequency step is 1/SL)", dft, sl) noenhanced
  set xlabel "frequency (cycles per year; > 0 prograde for the pole series x − i y)"
  set ylabel "amplitude (10 mas for the pole series)"
  set logscale y
  set format y "10^{%L}"
  set xrange [-3:3]
  set xtics 0.5
  set mxtics 5
  unset key
  plot data('dft.dat') using 1:(sqrt($2 * $2 + $3 * $3) / sl) with linespoints pt 7 ps 0.5 lc rgb blue
}

unset logscale y
set format y "%g"
set xrange [*:*]
set autoscale xfix
set xtics autofreq
set mxtics default
set xlabel "time (years from the origin epoch)"
set ylabel "value (10 mas for the pole series)"
set key top right opaque
rec = data('rec.dat')
set title "real part of the windowed, de-meaned segment and of its reconstruction (rec.dat)"
plot rec every ::skip using 1:4 with lines lw 3 lc rgb red title "reconstruction", \
     rec every ::skip using 1:2 with points pt 7 ps 0.3 lc rgb "#222222" title "segment (windowed)"
set title "imaginary part"
plot rec every ::skip using 1:5 with lines lw 3 lc rgb green title "reconstruction", \
     rec every ::skip using 1:3 with points pt 7 ps 0.3 lc rgb "#222222" title "segment (windowed)"
unset multiplot
