# Installing the suite: the programs and tools into bin/, a manual page per program
# and tool (and one for the suite) into share/man/, the docs pages, the bundled data,
# the licence and the Debian copyright file into share/doc/rotation-suite/, the scripts
# a user runs into share/rotation-suite/scripts/ with a command for each in bin/, and a
# Debian package of all of it (cpack -G DEB).
# Included from the top CMakeLists after every target is defined. Tests, benchmarks
# and fuzz targets are not installed.

include(GNUInstallDirs)

set(SUITE_PACKAGE rotation-suite)
set(SUITE_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${SUITE_PACKAGE})

# The seven programs and the tools beside them; lovenum joins when it is built, with the
# pages of its modes: docs page = manual page in section 1, which the manual pages'
# links to that docs page name.
set(SUITE_INSTALLED_PROGRAMS oskarn marlune veltrop gannix quaskel zumfel brindor c04eops polespec)
set(SUITE_MODE_PAGES "")
if(TARGET lovenum)
  list(APPEND SUITE_INSTALLED_PROGRAMS lovenum)
  set(SUITE_MODE_PAGES love-solver=lovenum-degrees green=lovenum-green chandler=lovenum-chandler
                       loading=lovenum-convolve)
endif()
install(TARGETS ${SUITE_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Docs pages (the index, a page per program, the spectrum figure) and the bundled
# data with its README.
file(GLOB suite_doc_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md ${CMAKE_SOURCE_DIR}/docs/*.png)
install(FILES ${suite_doc_files} DESTINATION ${SUITE_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${SUITE_DOCDIR}/data)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${SUITE_DOCDIR})

# The scripts a user runs: the main job, the Love-number table, the plots and the
# summary, with what they source and import. They find the installed programs and data
# through installed-paths.sh, which holds those folders relative to the scripts' own
# (scripts/locations.sh), so the tree works wherever it is unpacked. Each command in
# bin/ is a two-line wrapper that runs its script from the scripts' folder.
set(SUITE_SCRIPTSDIR ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/scripts)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/run-main-job ${CMAKE_SOURCE_DIR}/scripts/love-table
                 ${CMAKE_SOURCE_DIR}/scripts/loading-example
                 ${CMAKE_SOURCE_DIR}/scripts/summary DESTINATION ${SUITE_SCRIPTSDIR})
install(FILES ${CMAKE_SOURCE_DIR}/scripts/lib.sh ${CMAKE_SOURCE_DIR}/scripts/locations.sh
              ${CMAKE_SOURCE_DIR}/scripts/suite_facts.py DESTINATION ${SUITE_SCRIPTSDIR})
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/plot/draw-all ${CMAKE_SOURCE_DIR}/scripts/plot/dexp
        DESTINATION ${SUITE_SCRIPTSDIR}/plot)
file(GLOB suite_plot_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/scripts/plot/*.gp)
install(FILES ${suite_plot_scripts} DESTINATION ${SUITE_SCRIPTSDIR}/plot)
file(RELATIVE_PATH suite_bin_from_scripts /${SUITE_SCRIPTSDIR} /${CMAKE_INSTALL_BINDIR})
file(RELATIVE_PATH suite_data_from_scripts /${SUITE_SCRIPTSDIR} /${SUITE_DOCDIR}/data)
file(WRITE ${CMAKE_BINARY_DIR}/installed-paths.sh
  "# Written by the install: the folders of the installed programs and data, relative\n"
  "# to this folder (read by locations.sh).\n"
  "SUITE_BIN_FROM_SCRIPTS=${suite_bin_from_scripts}\n"
  "SUITE_DATA_FROM_SCRIPTS=${suite_data_from_scripts}\n")
install(FILES ${CMAKE_BINARY_DIR}/installed-paths.sh DESTINATION ${SUITE_SCRIPTSDIR})
file(RELATIVE_PATH suite_scripts_from_bin /${CMAKE_INSTALL_BINDIR} /${SUITE_SCRIPTSDIR})
# command name -> script (relative to the scripts' folder)
set(SUITE_SCRIPT_COMMANDS run-main-job=run-main-job love-table=love-table draw-all=plot/draw-all
                          main-job-summary=summary)
set(SUITE_INSTALLED_SCRIPTS "")
foreach(pair ${SUITE_SCRIPT_COMMANDS})
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 command)
  list(GET pair 1 script)
  file(WRITE ${CMAKE_BINARY_DIR}/commands/${command}
    "#!/bin/sh\n"
    "exec \"$(dirname \"$0\")/${suite_scripts_from_bin}/${script}\" \"$@\"\n")
  install(PROGRAMS ${CMAKE_BINARY_DIR}/commands/${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND SUITE_INSTALLED_SCRIPTS ${command})
endforeach()

# Manual pages, made at build time from the docs pages, so that the two cannot say
# different things: docs/man/manpage.lua arranges a page into the sections of a
# manual page, and docs/man/NAME.md adds what a docs page does not hold (synopsis,
# files, exit status). The pages of lovenum's modes are made the same way, under the
# names of SUITE_MODE_PAGES. Without pandoc the suite builds and installs without them.
find_program(PANDOC_EXECUTABLE pandoc)
find_program(GZIP_EXECUTABLE gzip)
set(SUITE_MAN_PAGES "")
if(PANDOC_EXECUTABLE AND GZIP_EXECUTABLE)
  set(man_filter ${CMAKE_SOURCE_DIR}/docs/man/manpage.lua)
  set(man_out ${CMAKE_BINARY_DIR}/man)
  list(JOIN SUITE_MODE_PAGES "," man_page_names)
  # suite_man_page(name section page): NAME.SECTION.gz from the docs page.
  function(suite_man_page name section page)
    set(head ${CMAKE_SOURCE_DIR}/docs/man/${name}.md)
    set(depends ${page} ${man_filter})
    if(EXISTS ${head})
      list(APPEND depends ${head})
    endif()
    set(raw ${man_out}/man${section}/${name}.${section})
    add_custom_command(OUTPUT ${raw}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_out}/man${section}
      COMMAND ${PANDOC_EXECUTABLE} --standalone --from gfm --to man --lua-filter ${man_filter}
              -M program=${name} -M section=${section} -M suite=${SUITE_PACKAGE}
              -M version=${PROJECT_VERSION} -M head-file=${head} -M page-names=${man_page_names}
              ${page} -o ${raw}
      COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${raw}
      DEPENDS ${depends}
      COMMENT "Manual page ${name}(${section})"
      VERBATIM)
    install(FILES ${raw}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    set(SUITE_MAN_PAGES ${SUITE_MAN_PAGES} ${raw}.gz PARENT_SCOPE)
  endfunction()
  foreach(program ${SUITE_INSTALLED_PROGRAMS})
    if(EXISTS ${CMAKE_SOURCE_DIR}/docs/${program}.md)
      suite_man_page(${program} 1 ${CMAKE_SOURCE_DIR}/docs/${program}.md)
    else()
      message(WARNING "docs/${program}.md is missing: ${program} gets no manual page")
    endif()
  endforeach()
  foreach(pair ${SUITE_MODE_PAGES})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 page)
    list(GET pair 1 name)
    suite_man_page(${name} 1 ${CMAKE_SOURCE_DIR}/docs/${page}.md)
  endforeach()
  suite_man_page(${SUITE_PACKAGE} 7 ${CMAKE_SOURCE_DIR}/docs/README.md)
  add_custom_target(man_pages ALL DEPENDS ${SUITE_MAN_PAGES})
else()
  message(WARNING "pandoc or gzip not found: the manual pages are not built or installed "
                  "(scripts/deps.sh installs pandoc)")
endif()

# The install test: installs into a temporary prefix, checks the files there, runs an
# installed program against the built one and lints every manual page.
if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    list(JOIN SUITE_INSTALLED_PROGRAMS "," programs_arg)
    list(JOIN SUITE_MODE_PAGES "," mode_pages_arg)
    set(man_arg no)
    if(SUITE_MAN_PAGES)
      set(man_arg yes)
    endif()
    add_test(NAME install
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/e2e/check_install.py
                     --repo ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR}
                     --programs ${programs_arg} --doc-dir ${SUITE_DOCDIR}
                     --man-pages ${man_arg} "--mode-pages=${mode_pages_arg}")
    # About 20 s in a Release build, 70 s under the sanitizers on a busy machine.
    set_tests_properties(install PROPERTIES TIMEOUT 300 LABELS e2e)
    # Every example of every docs page, run as printed with the programs of this build and
    # the scripts under their commands' names, from a copy of the main job's folder.
    get_property(main_job_folder GLOBAL PROPERTY SUITE_MAIN_JOB_FOLDER)
    if(main_job_folder)
      list(JOIN SUITE_SCRIPT_COMMANDS "," commands_arg)
      add_test(NAME docs_examples
               COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/e2e/check_docs.py
                       --repo ${CMAKE_SOURCE_DIR} --bin-dir ${CMAKE_BINARY_DIR}/bin --job ${main_job_folder}
                       --commands ${commands_arg})
      # Some 5 s in a Release build.
      set_tests_properties(docs_examples PROPERTIES TIMEOUT 600 LABELS e2e FIXTURES_REQUIRED main_job)
    endif()
  endif()
endif()

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Earth rotation suite")
set(CPACK_PACKAGE_CONTACT "Earth rotation suite maintainers <maintainers@rotation-suite.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programs for research on the rotation of the Earth")
# The long description, in the lines that the package's control file shows below
# the summary.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Seven batch programs turn a published series of Earth orientation parameters"
  "into spectra of polar motion (oskarn, marlune, veltrop, gannix), compute the"
  "DFT of a segment by weighted least squares with a truncated complex singular"
  "value decomposition (quaskel), remove a model from a nutation series (zumfel)"
  "and integrate the deformation equations of a rotating, self-gravitating"
  "elastic Earth model (brindor). Every program reads and writes fixed-column"
  "text files in its working folder."
  "."
  "The tools beside them: c04eops converts a daily IERS C04 series into the"
  "inputs of oskarn and zumfel; lovenum gives the tidal and load Love numbers"
  "of a brindor run; polespec gives the polar motion spectrum of any span of a"
  "C04, EOP or dated pole series. The scripts: run-main-job runs the whole suite on the"
  "bundled data, draws the plots and prints a summary (main-job-summary);"
  "love-table tabulates and plots the Love numbers of a model over degree;"
  "draw-all draws the plots of a main job's outputs."
  "."
  "The package holds the programs, the tools and the scripts, a manual page"
  "for each program, tool and mode of a tool, the pages of the programs and the"
  "bundled data.")
if(TARGET rotation_suite_core)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "\n.\n"
    "The Python package rotation_suite reads every file of the suite into numpy\n"
    "arrays and calls the suite's routines in process (the decomposition, the\n"
    "polar motion spectrum, Love numbers, Green's functions, the Chandler\n"
    "period); its sweeps over many models run on a Dask cluster.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The scripts: bash and flock (util-linux) are essential; the summary and the plot
# marks need python3 (which the Python package, when built, already asks for), the
# plots gnuplot.
if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
endif()
# The ocean function reads the coastlines at run time (dpkg-shlibdeps finds GMT's library).
if(GMT_LIBRARY)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", gmt-gshhg-low")
endif()
if(CPACK_DEBIAN_PACKAGE_RECOMMENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", gnuplot-nox | gnuplot")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot")
endif()
include(CPack)
