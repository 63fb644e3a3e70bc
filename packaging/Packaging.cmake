# The Debian package: the program in /usr/bin, its desktop entry, icons (SVG and PNG sizes
# made from the SVG), AppStream metainfo, man page and the documentation files Debian asks
# for. `cmake --build build --target package` writes build/szamla_<version>_amd64.deb.
include(GNUInstallDirs)

set(SZAMLA_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SZAMLA_STAGE ${CMAKE_BINARY_DIR}/packaging)
find_program(RSVG_CONVERT rsvg-convert)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(SZAMLA_ICON_SIZES 16 32 48 64 128 256)
set(SZAMLA_GENERATED_FILES)
if(RSVG_CONVERT)
    foreach(size IN LISTS SZAMLA_ICON_SIZES)
        set(png ${SZAMLA_STAGE}/icons/${size}/szamla.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${SZAMLA_STAGE}/icons/${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${SZAMLA_PACKAGING_DIR}/szamla.svg -o ${png}
            DEPENDS ${SZAMLA_PACKAGING_DIR}/szamla.svg VERBATIM)
        list(APPEND SZAMLA_GENERATED_FILES ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
else()
    message(STATUS "rsvg-convert not found: the package gets the SVG icon only")
endif()

# Compressed as Debian wants them: gzip -9n, no time stamp in the file.
foreach(doc szamla.1 changelog)
    add_custom_command(OUTPUT ${SZAMLA_STAGE}/${doc}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${SZAMLA_STAGE}
        COMMAND ${GZIP_PROGRAM} -9n -c ${SZAMLA_PACKAGING_DIR}/${doc} > ${SZAMLA_STAGE}/${doc}.gz
        DEPENDS ${SZAMLA_PACKAGING_DIR}/${doc})
    list(APPEND SZAMLA_GENERATED_FILES ${SZAMLA_STAGE}/${doc}.gz)
endforeach()
add_custom_target(szamla_package_files ALL DEPENDS ${SZAMLA_GENERATED_FILES})

install(TARGETS szamla RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SZAMLA_PACKAGING_DIR}/szamla.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SZAMLA_PACKAGING_DIR}/szamla.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${SZAMLA_PACKAGING_DIR}/hu.szamlazo.szamla.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SZAMLA_STAGE}/szamla.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SZAMLA_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/szamla)
install(FILES ${SZAMLA_STAGE}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/szamla)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME szamla)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Számlázó fejlesztők <szamlazo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "invoicing program for small Hungarian businesses")
# The summary above is the synopsis line; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Issues domestic and foreign-currency invoices, keeps customers, items\n"
    "and stock, prints through editable templates or into PDF, e-mails\n"
    "invoices with the central bank's payment QR code and reports every\n"
    "invoice to the tax authority's online invoice system. All data are\n"
    "kept in one SQLite file.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run at run time: the backup scripts (tar and gzip are essential) and the mail program's launcher.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "sqlite3, zstd, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
