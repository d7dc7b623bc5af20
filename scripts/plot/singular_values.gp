# The singular values of the normal matrix of the segment DFT (sv.dat), largest first.
load plotdir.'/common.gp'
eval png('singular_values.png', 1000, 650)
set title "Singular values of the normal matrix of the segment DFT (sv.dat)" font ",13"
set logscale y
set format y "10^{%L}"
set xlabel "index (descending order)"
set ylabel "singular value"
plot sprintf("< tail -n +2 '%s/sv.dat' | '%s/dexp'", work, plotdir) \
     using ($0 + 1):1 with linespoints pt 7 ps 0.4 lc rgb blue title "singular value"
