# A room: one folder, one static library whose own folder is its one PUBLIC include
# directory, linking only rooms below it.
#   zentrova_room(NAME target SOURCES ... [LINKS ...])
# LINKS are PUBLIC: a room's headers show the types of what it links.
function(zentrova_room)
    cmake_parse_arguments(R "" "NAME" "SOURCES;LINKS" ${ARGN})
    add_library(${R_NAME} STATIC ${R_SOURCES})
    target_include_directories(${R_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${R_NAME} PUBLIC ${R_LINKS})
endfunction()
