# The game for the browser, taken when CMake runs with Emscripten's toolchain (scripts/build-web): the same
# sources, compiled to WebAssembly against the libraries scripts/build-web built from Debian's source
# packages (SDL2, Bullet, SQLite under COCKPIT_WEB_DEPS). GLES 3 is WebGL 2, OpenAL is Emscripten's, HTTP
# is the browser's fetch and the saves live in IndexedDB (src/platform/app/app_web.cpp). The layer and
# format checks, the tests, the tools and the benchmarks belong to the native build; the generated assets
# (sounds, sprites, font) come from it too (COCKPIT_WEB_ASSETS).
set(COCKPIT_WEB_DEPS "" CACHE PATH "prefix of the libraries scripts/build-web built")
set(COCKPIT_WEB_ASSETS "" CACHE PATH "the native build's generated assets folder")
if(NOT IS_DIRECTORY "${COCKPIT_WEB_DEPS}/lib" OR NOT IS_DIRECTORY "${COCKPIT_WEB_ASSETS}")
  message(FATAL_ERROR "the web build needs COCKPIT_WEB_DEPS and COCKPIT_WEB_ASSETS (run scripts/build-web)")
endif()

# Debian's header-only libraries, each through a folder of its own: /usr/include as a whole would put the
# host's C library in front of Emscripten's.
set(_headers ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_headers})
foreach(_lib nlohmann glm CLI)
  if(NOT EXISTS ${_headers}/${_lib})
    file(CREATE_LINK /usr/include/${_lib} ${_headers}/${_lib} SYMBOLIC)
  endif()
endforeach()

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_executable(cockpit-rush ${WEB_SOURCES})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/framework/vhmanager.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             COCKPIT_VERSION="${PROJECT_VERSION}")
target_include_directories(cockpit-rush PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_include_directories(cockpit-rush SYSTEM PRIVATE ${COCKPIT_WEB_DEPS}/include/SDL2
                           ${COCKPIT_WEB_DEPS}/include/bullet ${COCKPIT_WEB_DEPS}/include ${_headers}
                           /usr/include/stb)
# Exceptions are WebAssembly's own (bad data is caught and logged, as in the native build); Chromium,
# Firefox and Safari all run them.
# SDL is ours (SDL2 from Debian's source), not Emscripten's built-in one, whose headers would come first.
set(_web_flags -fwasm-exceptions -sUSE_SDL=0)
target_compile_options(cockpit-rush PRIVATE ${_web_flags})
target_link_libraries(cockpit-rush PRIVATE ${COCKPIT_WEB_DEPS}/lib/libSDL2.a
                      ${COCKPIT_WEB_DEPS}/lib/libBulletDynamics.a ${COCKPIT_WEB_DEPS}/lib/libBulletCollision.a
                      ${COCKPIT_WEB_DEPS}/lib/libLinearMath.a ${COCKPIT_WEB_DEPS}/lib/libsqlite3.a)
set(_page ${CMAKE_BINARY_DIR}/page)
target_link_options(cockpit-rush PRIVATE
  ${_web_flags}
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -lopenal
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_cockpit_http_done,_cockpit_state_json,_cockpit_control_at"
  "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,UTF8ToString,stringToUTF8,lengthBytesUTF8"
  # The assets are packed into one file the page loads before the game starts, at the path the game
  # looks for them (assets/ beside the program): the source assets and the generated ones merged.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${COCKPIT_WEB_ASSETS}@/assets")
set_target_properties(cockpit-rush PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_page} SUFFIX ".js")
# A changed asset is packed again.
file(GLOB_RECURSE _asset_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${COCKPIT_WEB_ASSETS}/*)
set_property(TARGET cockpit-rush APPEND PROPERTY LINK_DEPENDS ${_asset_files} ${CMAKE_SOURCE_DIR}/web/index.html)
# Our own page beside the program.
add_custom_command(TARGET cockpit-rush POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${_page}/index.html)
