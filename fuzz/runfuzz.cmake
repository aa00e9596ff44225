# Configures the fuzz folder with clang in BUILD_DIR, builds the fuzzer and runs it for SECONDS.
# Called by the CTest test "fuzz_ramplink".
foreach(var SOURCE_DIR BUILD_DIR SECONDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "runfuzz.cmake needs -D${var}=...")
  endif()
endforeach()

find_program(CLANGXX NAMES clang++ clang++-14 clang++-15 clang++-16)
if(NOT CLANGXX)
  message(FATAL_ERROR "clang++ not found: run scripts/setup-deps.sh")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR} -G Ninja
                        -DCMAKE_CXX_COMPILER=${CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target fuzz_ramplink -- -j2 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the fuzzer failed")
endif()

# New inputs go to the build folder; the committed seeds are only read.
file(MAKE_DIRECTORY ${BUILD_DIR}/corpus)
execute_process(COMMAND ${BUILD_DIR}/fuzz_ramplink -max_total_time=${SECONDS} -max_len=2048 -print_final_stats=1
                        -artifact_prefix=${BUILD_DIR}/ ${BUILD_DIR}/corpus ${SOURCE_DIR}/corpus
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzzer found a fault (input saved in ${BUILD_DIR}/crash-*)")
endif()
