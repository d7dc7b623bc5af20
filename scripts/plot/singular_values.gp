# The singular values of the normal matrix of the segment DFT (sv.dat), largest first,
# with the cut of every pass of err.dat: a pass with NSVE keeps the values left of its
# line.
png_name = 'singular_values.png'; png_w = 1000; png_h = 650
work = ARG1
load ARG2.'/common.gp'
set title "Singular values of the normal matrix of the segment DFT (sv.dat)" font ",13"
# sv.dat without its heading line (draw-all leaves it out).
sv = data('sv.dat')
stats sv using 1 nooutput
M = STATS_records
low = STATS_min; high = STATS_max
set logscale y
set format y "10^{%L}"
set xrange [0:M + 1]
set yrange [low / 2 : high * 2]
set xlabel "index (descending order)"
set ylabel "singular value"
set key top right
cuts = data('err.dat')
# The line of a pass lies between the values it keeps and those it eliminates; its
# label is written to the left of it, one pass lower than the one before.
cut(nsve) = M - (nsve < 0 ? 0 : (nsve > M ? M : nsve)) + 0.5
plot sv using ($0 + 1):1 with linespoints pt 7 ps 0.4 lc rgb blue title "singular value", \
     cuts using (cut($1)):(low / 2):(0):(high * 2 - low / 2) with vectors nohead dt 2 lc rgb red title "cut of a pass (NSVE)", \
     cuts using (cut($1)):(high / 1.5 ** $0):(sprintf("NSVE = %d ", $1)) with labels right font ",9" tc rgb red notitle
