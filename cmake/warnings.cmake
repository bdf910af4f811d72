# One place sets the warnings of every target.
function(querno_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor)
  if(QUERNO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
