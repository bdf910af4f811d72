# One place sets the warnings of every target.
function(querno_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor)
  # gcc 12 at -O2/-O3 reports std::string copies as overlapping memcpy
  # (-Wrestrict; GCC bug 105329): a false positive, off for that compiler.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(QUERNO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
