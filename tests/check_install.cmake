# What `cmake --install` makes: the program, its assets with their index, and the licence and notices
# beside the assets; the installed program runs from there. cmake -DBUILD=DIR -DPREFIX=DIR -P this file
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()
foreach(f cockpit-rush LICENSE THIRD_PARTY_NOTICES assets/assets.index assets/VHConfigData.json
          assets/Fonts/DejaVuSans.ttf assets/Fonts/LICENSE)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
file(READ ${PREFIX}/THIRD_PARTY_NOTICES notices)
foreach(lib "OpenAL Soft" libsndfile SDL Bullet SQLite curl nlohmann CLI11 GLM stb DejaVu
            "GNU LESSER GENERAL PUBLIC LICENSE")
  string(FIND "${notices}" "${lib}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "THIRD_PARTY_NOTICES does not cover ${lib}")
  endif()
endforeach()
execute_process(COMMAND ${RUNNER} ${PREFIX}/cockpit-rush --version WORKING_DIRECTORY /
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^cockpit-rush v")
  message(FATAL_ERROR "the installed program does not run: ${rc} ${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
