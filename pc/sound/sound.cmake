# Links the speaker's ALSA sink. Included from pc/CMakeLists.txt once zel_pc exists; given as
# CMAKE_PROJECT_INCLUDE instead, it waits for the end of the top-level directory. Without
# libasound the desktop still builds and stays silent.
if(NOT TARGET zel_pc)
  if(NOT ZEL_SOUND_DEFERRED)
    set(ZEL_SOUND_DEFERRED ON)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL include [[${CMAKE_CURRENT_LIST_FILE}]])")
  endif()
  return()
endif()
include_guard(GLOBAL)

find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(ALSA IMPORTED_TARGET alsa)
endif()
if(ALSA_FOUND)
  # Loaded when the speaker first opens the card (alsa_loader.cpp): only its headers here.
  target_include_directories(zel_pc PRIVATE
    $<TARGET_PROPERTY:PkgConfig::ALSA,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(zel_pc PRIVATE ${CMAKE_DL_LIBS})
  set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/sound_sink_alsa.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alsa_loader.cpp
    TARGET_DIRECTORY zel_pc APPEND PROPERTY COMPILE_DEFINITIONS ZEL_HAVE_ALSA)
endif()
find_package(Threads REQUIRED)
target_link_libraries(zel_pc PUBLIC Threads::Threads)
