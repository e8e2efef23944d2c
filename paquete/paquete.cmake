# What `cmake --install` lays out and what `cpack -G DEB` packages: both programs, their
# launchers and icon, their manual pages, the settings file and an example installation.
include(GNUInstallDirs)
# Installing and packaging take what the build made: cpack does not build the whole tree
# (tests included) again first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS envio recepcion RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/paquete/envio.desktop ${CMAKE_SOURCE_DIR}/paquete/recepcion.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/paquete/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual pages carry the version and go compressed, as man finds them.
set(MANUALES_DIR ${CMAKE_BINARY_DIR}/paquete)
foreach(pagina envio recepcion)
    configure_file(${CMAKE_SOURCE_DIR}/paquete/${pagina}.1 ${MANUALES_DIR}/${pagina}.1 @ONLY)
    add_custom_command(
        OUTPUT ${MANUALES_DIR}/${pagina}.1.gz
        COMMAND gzip -9nf -k ${MANUALES_DIR}/${pagina}.1
        DEPENDS ${MANUALES_DIR}/${pagina}.1
        COMMENT "Compressing the manual page ${pagina}(1)")
    list(APPEND MANUALES ${MANUALES_DIR}/${pagina}.1.gz)
endforeach()
add_custom_target(manuales ALL DEPENDS ${MANUALES})
install(FILES ${MANUALES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

# The demo's installation as an example to copy: three companies on the embedded engine, the
# template and a server list with its comments. A real installation's databases and template
# come with the accounting application.
set(EJEMPLO_DIR ${CMAKE_BINARY_DIR}/ejemplo)
add_custom_command(
    OUTPUT ${EJEMPLO_DIR}/instalacion/datos/general.fdb
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/demo_instalacion.sh --sin-compilar
            --bases ${BASES_DIR} --carpeta ${EJEMPLO_DIR} >/dev/null
    DEPENDS ${BASES_DIR}/compania.fdb ${CMAKE_SOURCE_DIR}/scripts/demo_instalacion.sh
            ${CMAKE_SOURCE_DIR}/scripts/demo_datos.sql
    COMMENT "Laying out the example installation")
add_custom_target(ejemplo ALL DEPENDS ${EJEMPLO_DIR}/instalacion/datos/general.fdb)
add_dependencies(ejemplo bases)
install(DIRECTORY ${EJEMPLO_DIR}/instalacion/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/ejemplo
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
        DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                              WORLD_READ WORLD_EXECUTE
        PATTERN SERVIDORES.cfg EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/paquete/SERVIDORES.cfg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/ejemplo)

# The settings file goes where the programs look for it: /etc/xdg for a prefix of /usr (the
# package), PREFIX/etc/xdg otherwise. Decided when installing, as cpack installs with its
# own prefix; file(INSTALL) puts DESTDIR in front.
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(etc /etc)
    else()
        set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL \"${CMAKE_SOURCE_DIR}/paquete/Velmora2009.conf\"
         DESTINATION \"\${etc}/xdg/Zorvik\")
")

# The Debian package: velmora_VERSION_ARCH.deb.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zorvik")
set(CPACK_PACKAGE_CONTACT "Velmora <soporte@velmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Envío y recepción de información between company databases on Firebird")
set(CPACK_PACKAGE_DESCRIPTION
    "envio sends the journal of a company of the accounting application to another company,\n\
online or as a transfer file; recepcion applies such a file at the destination. Both run\n\
in a window or unattended (--desatendido), and keep a history of their runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries' packages come from dpkg-shlibdeps; beside them, what is loaded at
# run time: the embedded engine (a folder without a host opens the database in the process)
# and Qt's platform plugins (a window needs one).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
# The settings file is the administrator's: an upgrade keeps its changes, a purge removes it.
# No maintainer scripts: installing, removing or purging touches no installation folder.
file(WRITE ${CMAKE_BINARY_DIR}/paquete/conffiles "/etc/xdg/Zorvik/Velmora2009.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/paquete/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
