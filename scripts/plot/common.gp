# Shared by the plot scripts of this folder. They are run by draw-all with the
# variables work (the folder of the outputs), out (the folder of the pictures) and
# plotdir (this folder) set.
#
# png(name, w, h): switches to a PNG picture out/name of w by h pixels, drawn with
# cairo when this gnuplot has it.
if (strstrt(GPVAL_TERMINALS, "pngcairo") > 0) {
  png(name, w, h) = sprintf("set terminal pngcairo size %d,%d font 'Sans,10' linewidth 1.2 enhanced; set output '%s/%s'", w, h, out, name)
} else {
  png(name, w, h) = sprintf("set terminal png size %d,%d enhanced; set output '%s/%s'", w, h, out, name)
}

# data(name): the output file of the work folder with its exponents readable here
# (the files write them as 0.12345D+02).
data(name) = sprintf("< '%s/dexp' '%s/%s'", plotdir, work, name)

set grid lc rgb "#dddddd"
set border lc rgb "#444444"
set key opaque box lc rgb "#bbbbbb"
blue = "#1f4e9a"; red = "#c0392b"; green = "#2e8b57"
