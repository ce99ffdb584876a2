# Icon, Windows resources and Linux desktop integration of the zentrova target.
# Include from app/CMakeLists.txt after add_executable(zentrova ...).

if(NOT TARGET zentrova)
    message(FATAL_ERROR "CMakeLists.resources.cmake: the zentrova target must exist before this file is included")
endif()

set(ZENTROVA_RESOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/resources")
# Cached so that test targets elsewhere in the tree can add the same icons.
set(ZENTROVA_QRC "${ZENTROVA_RESOURCE_DIR}/zentrova.qrc" CACHE INTERNAL "Qt resource file with the application icons")
set(ZENTROVA_ICON_SIZES 16 24 32 48 64 128 256)

# PNGs for QIcon at run time (":/icons/zentrova-<N>.png"); compiled by AUTORCC.
target_sources(zentrova PRIVATE "${ZENTROVA_QRC}")

if(WIN32)
    get_property(_zentrova_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
    if(NOT "RC" IN_LIST _zentrova_languages)
        enable_language(RC)
    endif()
    unset(_zentrova_languages)

    set(_zentrova_rc "${ZENTROVA_RESOURCE_DIR}/zentrova.rc")
    target_sources(zentrova PRIVATE "${_zentrova_rc}")
    # Lets any resource compiler find the .ico and .manifest named in the .rc,
    # whatever directory the build runs it from.
    set_property(SOURCE "${_zentrova_rc}" APPEND PROPERTY INCLUDE_DIRECTORIES "${ZENTROVA_RESOURCE_DIR}")
    # Rebuild the resources when the files they embed change.
    set_property(SOURCE "${_zentrova_rc}" APPEND PROPERTY OBJECT_DEPENDS
        "${ZENTROVA_RESOURCE_DIR}/zentrova.ico"
        "${ZENTROVA_RESOURCE_DIR}/zentrova.manifest")
    unset(_zentrova_rc)

    set_target_properties(zentrova PROPERTIES WIN32_EXECUTABLE ON)
    if(MSVC)
        # The manifest is embedded by the .rc; a second one from the linker
        # would clash with it.
        target_link_options(zentrova PRIVATE /MANIFEST:NO)
    endif()
else()
    include(GNUInstallDirs)
    install(TARGETS zentrova RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    # The menu entry names the installed executable by its full path: a prefix such
    # as ~/.local need not have its bin folder on the desktop session's PATH.
    install(CODE "
        file(READ \"${ZENTROVA_RESOURCE_DIR}/zentrova.desktop\" _entry)
        string(REPLACE \"Exec=zentrova\" \"Exec=\\\"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentrova\\\"\" _entry \"\${_entry}\")
        set(_target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/zentrova.desktop\")
        message(STATUS \"Installing: \${_target}\")
        file(WRITE \"\${_target}\" \"\${_entry}\")
    ")
    foreach(_zentrova_size IN LISTS ZENTROVA_ICON_SIZES)
        install(FILES "${ZENTROVA_RESOURCE_DIR}/icons/zentrova-${_zentrova_size}.png"
                DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_zentrova_size}x${_zentrova_size}/apps"
                RENAME zentrova.png)
    endforeach()
    unset(_zentrova_size)
    install(FILES "${ZENTROVA_RESOURCE_DIR}/zentrova.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
endif()
