# Install rules: `cmake --install build [--prefix P]`, with DESTDIR honoured, puts every part where
# Linux hosts and desktops look for it. The Debian package (packaging/debian) is made from them.
#
#   <libdir>/lv2/Vexil Delay.lv2, <libdir>/lv2/Vexil Delay Mono In.lv2
#   <libdir>/vst3/Vexil Delay.vst3
#   bin/vexil-delay (the stand-alone application), bin/vexil-render
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1
include(GNUInstallDirs)

# LV2 and VST3 hosts search <prefix>/lib/lv2 and <prefix>/lib/vst3 (lib64 where that is the
# library folder), never Debian's multiarch folder (lib/x86_64-linux-gnu), which GNUInstallDirs
# picks for a /usr prefix: the plug-in folders drop that last part.
set(vexil_plugin_libdir "${CMAKE_INSTALL_LIBDIR}")
if(CMAKE_LIBRARY_ARCHITECTURE AND vexil_plugin_libdir MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
    get_filename_component(vexil_plugin_libdir "${vexil_plugin_libdir}" DIRECTORY)
endif()
set(VEXIL_INSTALL_LV2DIR "${vexil_plugin_libdir}/lv2" CACHE PATH "Folder of the LV2 bundles, under the prefix")
set(VEXIL_INSTALL_VST3DIR "${vexil_plugin_libdir}/vst3" CACHE PATH "Folder of the VST3 bundle, under the prefix")

# The desktop's name for the application: its desktop entry, icon and metainfo share it.
set(VEXIL_APP_ID "com.quelteffects.vexildelay")
set(VEXIL_ICON_SIZES 16 24 32 48 64 128 256 512)

install(DIRECTORY "$<TARGET_FILE_DIR:VexilDelay_LV2>" "$<TARGET_FILE_DIR:VexilDelayMonoIn_LV2>"
    DESTINATION "${VEXIL_INSTALL_LV2DIR}" USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:VexilDelay_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
    DESTINATION "${VEXIL_INSTALL_VST3DIR}" USE_SOURCE_PERMISSIONS COMPONENT plugins)

install(PROGRAMS "$<TARGET_FILE:VexilDelay_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}"
    RENAME vexil-delay COMPONENT application)
install(TARGETS vexil-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT application)

install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/${VEXIL_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT application)
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/${VEXIL_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT application)
foreach(size IN LISTS VEXIL_ICON_SIZES)
    install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/Resources/icon/vexil-icon-${size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
        RENAME "${VEXIL_APP_ID}.png" COMPONENT application)
endforeach()
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/packaging/vexil-delay.1" "${CMAKE_CURRENT_SOURCE_DIR}/packaging/vexil-render.1"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT application)

# Everything the rules above install, so one target builds it (the package builds this one).
add_custom_target(vexil_installed_parts)
add_dependencies(vexil_installed_parts
    VexilDelay_VST3 VexilDelay_LV2 VexilDelayMonoIn_LV2 VexilDelay_Standalone vexil-render)
