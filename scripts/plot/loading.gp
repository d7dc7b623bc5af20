# The worked example of docs/loading.md (scripts/loading-example): the map of the
# vertical displacement under a disk of 100 km radius holding 10 cm of water, and the
# time series of three stations under a seasonal filling of the same disk, and the map of
# the vertical displacement under 10 cm of water over the oceans.
#
# Run as gnuplot -c loading.gp WORK PLOTDIR MAP|SERIES|OCEAN: MAP draws loading_map.png
# from map.dat, SERIES loading_series.png from series.dat, OCEAN loading_ocean.png from
# ocean_map.dat (the tables of lovenum --convolve).
which = ARG3
if (which eq 'MAP') { png_name = 'loading_map.png'; png_w = 900; png_h = 780 } \
else { if (which eq 'OCEAN') { png_name = 'loading_ocean.png'; png_w = 1200; png_h = 700 } \
else { png_name = 'loading_series.png'; png_w = 1100; png_h = 800 } }
work = ARG1
load ARG2.'/common.gp'
$stations << EOD
0 0
0 0.9
0 1.5
EOD
if (which eq 'OCEAN') {
  set title "Vertical displacement (mm) under a uniform layer of 10 cm of water over the oceans\n(prem-noocean, CE frame; the load on a 2-degree grid, the stations 5 degrees apart)"
  set xlabel "longitude (degrees)"
  set ylabel "latitude (degrees)"
  unset key
  set size ratio -1
  set xrange [-182.5:177.5]
  set yrange [-92.5:92.5]
  set xtics 60
  set ytics 30
  set palette defined (0 "#08306b", 0.4 "#2171b5", 0.8 "#9ecae1", 1 "#f7fbff")
  set cblabel "up (mm)"
  plot data('ocean_map.dat') using 3:2:($5 * 1000) with image notitle
} else { if (which eq 'MAP') {
  set title "Vertical displacement (mm) under a disk of 100 km radius holding 10 cm of water\n(prem-noocean, CE frame; the disk's rim dashed, the stations of the time series marked)"
  set xlabel "longitude (degrees)"
  set ylabel "latitude (degrees)"
  unset key
  set size ratio -1
  set xrange [-3:3]
  set yrange [-3:3]
  set palette defined (-1.1 "#08306b", -0.6 "#2171b5", -0.2 "#9ecae1", 0 "#f7fbff")
  set cblabel "up (mm)"
  set object 1 circle at 0,0 size 0.89932 front fs empty border lc rgb "#ffffff" dt 2 lw 1.5
  plot data('map.dat') using 3:2:($5 * 1000) with image notitle, \
       $stations using 2:1 with points pt 7 ps 1.2 lc rgb red notitle
} else {
  set multiplot layout 3,1 title "A seasonal disk load (100 km radius, 0 to 10 cm of water, full in month 1) at three stations" font ",12"
  set xlabel "month"
  set xrange [1:24]
  set key outside right
  set ylabel "up (mm)"
  plot for [s in "CENTRE EDGE_100km OUTSIDE_167km"] data('series.dat') using (strcol(1) eq s ? $4 : NaN):($5 * 1000) with linespoints lw 2 title s noenhanced
  set ylabel "east (mm)"
  plot for [s in "CENTRE EDGE_100km OUTSIDE_167km"] data('series.dat') using (strcol(1) eq s ? $4 : NaN):($7 * 1000) with linespoints lw 2 title s noenhanced
  set ylabel "gravity change ({/Symbol m}Gal)\n(outward: + weaker)"
  plot for [s in "CENTRE EDGE_100km OUTSIDE_167km"] data('series.dat') using (strcol(1) eq s ? $4 : NaN):($8 * 1e8) with linespoints lw 2 title s noenhanced
  unset multiplot
} }
