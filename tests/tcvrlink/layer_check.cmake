# Compiles every source of the transceiver link against a source tree that holds only the layers
# beneath it (platform/, chanstore/) and the link itself, so that the link cannot come to stand
# on the application above it.
#   cmake -DSOURCE=<source dir> -DSTAGE=<scratch dir> -DCXX=<compiler> -P layer_check.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(layer platform chanstore tcvrlink)
  file(CREATE_LINK ${SOURCE}/${layer} ${STAGE}/${layer} SYMBOLIC)
endforeach()
file(GLOB sources RELATIVE ${SOURCE} ${SOURCE}/tcvrlink/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no sources in ${SOURCE}/tcvrlink")
endif()
set(failed "")
foreach(source ${sources})
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${STAGE} ${STAGE}/${source}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    string(APPEND failed "${source}:\n${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
if(failed)
  message(FATAL_ERROR "The transceiver link does not build on its own layers:\n${failed}")
endif()
message(STATUS "${sources}: built on platform/ and chanstore/ alone")
