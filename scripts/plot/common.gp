# Shared by the plot scripts of this folder. They are run as
#
#   gnuplot -c SCRIPT.gp WORK PLOTDIR [ARGUMENTS...]
#
# by draw-all (or love-table): WORK is a folder of the run's data files with their
# exponents in E form (dexp), into which the picture is written too, and PLOTDIR is this
# folder. Every argument is a string that the scripts use as data (file names, titles,
# numbers read with +0), never as gnuplot commands, so that names and titles holding
# quotes, backslashes or `$` draw as they are and run nothing.
#
# A script sets work = ARG1 (a loaded file does not see the arguments), png_name,
# png_w and png_h, then loads this file, which switches to a PNG picture
# work/png_name of png_w by png_h pixels, drawn with cairo when this gnuplot has it.
if (strstrt(GPVAL_TERMINALS, "pngcairo") > 0) {
  set terminal pngcairo size png_w, png_h font 'Sans,10' linewidth 1.2 enhanced
} else {
  set terminal png size png_w, png_h enhanced
}
set output work.'/'.png_name

# data(name): a data file of the work folder.
data(name) = work.'/'.name

set grid lc rgb "#dddddd"
set border lc rgb "#444444"
set key opaque box lc rgb "#bbbbbb"
blue = "#1f4e9a"; red = "#c0392b"; green = "#2e8b57"
