# Project-wide warning flags, applied per target through shell_set_warnings().
function(shell_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)
  if(SHELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
