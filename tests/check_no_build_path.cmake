# Fails when the program holds one of PATHS (the source and build folders) among its strings.
# cmake -DPROGRAM=FILE -DPATHS=A;B -P this file
foreach(p ${PATHS})
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" pattern "${p}")
  file(STRINGS ${PROGRAM} found REGEX "${pattern}")
  if(found)
    list(GET found 0 first)
    message(FATAL_ERROR "${PROGRAM} holds the build machine's path ${p}: ${first}")
  endif()
endforeach()
