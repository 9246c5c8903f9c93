# Sanitizer and fuzzing builds, each in a build folder of its own.
#
#   -DMUSEUM_SANITIZE=address   AddressSanitizer (with the leak checker) and
#                               UndefinedBehaviorSanitizer; any report aborts.
#   -DMUSEUM_SANITIZE=thread    ThreadSanitizer; a report fails the process.
#   -DMUSEUM_FUZZ=ON            clang only: every library gets libFuzzer's
#                               coverage, and fuzz/ builds the harnesses.

set(MUSEUM_SANITIZE "" CACHE STRING "Sanitizers of this build: empty, address or thread")
set_property(CACHE MUSEUM_SANITIZE PROPERTY STRINGS "" address thread)
option(MUSEUM_FUZZ "Build the libFuzzer harnesses of fuzz/ (clang)" OFF)

if(MUSEUM_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(MUSEUM_FUZZ)
    # clang 14 fails to emit coroutines with the function-type check and
    # coverage together ("cannot represent a difference across sections").
    add_compile_options(-fno-sanitize=function)
  endif()
elseif(MUSEUM_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MUSEUM_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MUSEUM_SANITIZE must be empty, address or thread, not ${MUSEUM_SANITIZE}")
endif()

if(MUSEUM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MUSEUM_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
