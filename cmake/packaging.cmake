# Installation into /usr and the Debian package (scripts/package.sh runs CPack on an existing build).
#
# Installed: the console and its programs in bin/, the desktop entry, the icon, the AppStream
# metainfo, the manual pages, the udev rule of the serial adapters and the package's documents.
# The manual pages and the changelog are made by the target lapora-package-docs (not part
# of the normal build: it runs the built programs with --help); package.sh builds it before CPack.

include(GNUInstallDirs)

set(LAPORA_PACKAGE_MAINTAINER "Lapora maintainers <maintainers@lapora.invalid>"
    CACHE STRING "The Maintainer of the Debian package: a name and an e-mail address")
set(LAPORA_APP_ID cz.lapora.Lapora)
set(LAPORA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/lapora)
set(LAPORA_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS lapora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed programs resolve every symbol at start, so that their relocation table is
# read-only afterwards (with the toolchain's default -z relro).
foreach(program lapora lapora-rampsim lapora-live lapora-portal lapora-feedcat lapora-replay)
  target_link_options(${program} PRIVATE LINKER:-z,now)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${LAPORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lapora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The release in the metainfo is this build's version, dated by the configure run (or
# SOURCE_DATE_EPOCH for a reproducible build).
string(TIMESTAMP LAPORA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP LAPORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${LAPORA_APP_ID}.metainfo.xml
               ${LAPORA_PACKAGING_OUT}/${LAPORA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${LAPORA_PACKAGING_OUT}/${LAPORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads its rules from /usr/lib/udev/rules.d (never the multiarch library folder).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/60-lapora.rules DESTINATION lib/udev/rules.d)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/packaging/README.Debian
        DESTINATION ${LAPORA_DOC_DIR})
# The results site's unit is an example, not an installed service: it runs as a system user of
# its own with the archive's password, which only the chain's administrator sets up, and a track
# PC does not run it at all.
install(FILES ${CMAKE_SOURCE_DIR}/tools/portal/lapora-portal.service DESTINATION ${LAPORA_DOC_DIR}/examples)
# Lintian finds no warning today; one that has to stay goes into this file with its reason.
if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/lapora.lintian-overrides)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/lapora.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME lapora)
endif()

# Manual pages from each program's --help and --version (help2man), and the changelog (the
# package is native: its version is the program's, without a Debian revision).
# The programs run from the build folder by name, so the pages show "lapora", not a build path.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${LAPORA_PACKAGING_OUT}/changelog @ONLY)
set(LAPORA_MAN_PAGES)
set(LAPORA_MAN_lapora "race timing console for go-kart tracks")
set(LAPORA_MAN_lapora-rampsim "simulated timing ramps and relay board of Lapora on a pseudo-terminal")
set(LAPORA_MAN_lapora-live "live results web server of Lapora, started by the console")
set(LAPORA_MAN_lapora-portal "results site of a chain of Lapora tracks, read from the central archive")
set(LAPORA_MAN_lapora-feedcat "prints the RMonitor feed or the passings stream of a running Lapora console")
set(LAPORA_MAN_lapora-replay "replays Lapora passing journals through the race engine and compares them with the archive")
foreach(program lapora lapora-rampsim lapora-live lapora-portal lapora-feedcat lapora-replay)
  set(page ${LAPORA_PACKAGING_OUT}/man/${program}.1)
  # A page may have more sections than the help says, in packaging/<program>.h2m.
  set(include)
  set(include_file)
  if(EXISTS ${CMAKE_SOURCE_DIR}/packaging/${program}.h2m)
    set(include_file ${CMAKE_SOURCE_DIR}/packaging/${program}.h2m)
    set(include --include=${include_file})
  endif()
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LAPORA_PACKAGING_OUT}/man
    COMMAND ${CMAKE_COMMAND} -E env "PATH=$<TARGET_FILE_DIR:${program}>:$ENV{PATH}" QT_QPA_PLATFORM=offscreen
            LC_ALL=C.UTF-8
            help2man --no-info --locale=C.UTF-8 --section=1 "--name=${LAPORA_MAN_${program}}" ${include}
            --output=${page} ${program}
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${include_file}
    VERBATIM)
  list(APPEND LAPORA_MAN_PAGES ${page}.gz)
endforeach()
add_custom_command(OUTPUT ${LAPORA_PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9nkf ${LAPORA_PACKAGING_OUT}/changelog
  DEPENDS ${LAPORA_PACKAGING_OUT}/changelog
  VERBATIM)
add_custom_target(lapora-package-docs DEPENDS ${LAPORA_MAN_PAGES} ${LAPORA_PACKAGING_OUT}/changelog.gz)
install(FILES ${LAPORA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
install(FILES ${LAPORA_PACKAGING_OUT}/changelog.gz DESTINATION ${LAPORA_DOC_DIR} OPTIONAL)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lapora)
set(CPACK_PACKAGE_VENDOR "Lapora")
set(CPACK_PACKAGE_VERSION ${LAPORA_VERSION_FULL})
set(CPACK_PACKAGE_CONTACT "${LAPORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LAPORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "race timing console for go-kart tracks")
# The synopsis is the summary above; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Lapora times the races of an indoor go-kart track: it polls the timing ramps
and the relay board on one serial line, counts the laps, keeps the live
standings, starts and ends races, stores them, and shows the results on
spectator monitors, LED signs and the spectators' phones.
.
The package holds the console (lapora), the simulated track (lapora-rampsim),
the live results web server (lapora-live), the chain's results site
(lapora-portal), a reader of the timing feeds (lapora-feedcat) and the
replay of the passing journal (lapora-replay), with a udev rule that names
the timing line's USB serial adapter /dev/lapora-ftdi.
The interface is in Czech.")
# The libraries the programs link are found by dpkg-shlibdeps. It cannot see what Qt loads at
# run time, so these are named here:
# - libqt6sql6-sqlite: the QSQLITE driver of the race archive and the running-race backup;
# - libqt6sql6-psql: the QPSQL driver of the central archive's upload and of lapora-portal;
# - libqt6webenginecore6-bin: QtWebEngineProcess, the browser process of the HTML monitor
#   windows (the engine's library does not depend on it; its resources, libqt6webengine6-data,
#   it does).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, libqt6webenginecore6-bin")
# --virtual-display starts the console under xvfb-run; external browsers open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xvfb, xauth, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
